// The sequencer: every song is a table row (key, mode, tempo, instruments, chord
// progressions, form); melodies are composed from seeded motifs over those chords, then
// the parts are rendered, reverberated, wrapped into one seamless loop and limited.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "sound/instruments.h"
#include "sound/sound.h"

namespace content::sound {

namespace {

// Semitones above the tonic, in rising order. Composer reads a harmony mode as exactly seven
// entries, so the five-note scale can serve only as a melody.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kPentatonic = {0, 2, 4, 7, 9};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};
const std::vector<int> kAeolian = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kLydian = {0, 2, 4, 6, 7, 9, 11};
const std::vector<int> kPhrygianDominant = {0, 1, 4, 5, 7, 8, 10};

// Rows fill these fields by position, so a new field must go into each row at the same place.
struct SongSpec {
  const char* file;
  int root;                         // tonic in the bass octave (MIDI)
  const std::vector<int>* harmony;  // seven-note mode the chords are built from
  const std::vector<int>* melody;   // scale of the tunes
  double bpm;
  // Three or four: Tune reads the three-beat rhythms for 3 and the sixteen-step ones otherwise.
  int beats;  // per bar
  Inst lead, answer, arp;
  // An arp or bass style without a case plays nothing, but drumStyle indexes kKits directly and
  // must be a valid row.
  int arpStyle, bassStyle, drumStyle;
  bool pad, drone, bells;
  const char* progA;  // eight bars of chord degrees, 1-based
  const char* progB;
  const char* progC;
  const char* form;  // I intro, A theme, B second theme, C bridge, F theme in harmony
};

// Arp styles: 0 eighths up and down, 1 sixteenth broken chords, 2 off-beat chord stabs,
// 3 sparse quarters, 4 waltz strum. Bass: 0 root and pickup, 1 driving eighths, 2 long
// notes, 3 syncopated. Drums: see kKits.
const SongSpec kSongs[] = {
    {"intro.ogg", 50, &kMajor, &kMajor, 96, 4, Inst::Horn, Inst::PanFlute, Inst::Marimba, 1, 0, 7,
     true, true, true, "1 4 5 1 6 4 5 5", "4 5 6 6 4 5 1 5", "6 4 1 5 6 4 2 5", "IABF"},
    {"end.ogg", 48, &kMajor, &kMajor, 108, 4, Inst::Horn, Inst::Ocarina, Inst::Pluck, 2, 3, 7, true,
     false, true, "1 5 6 4 1 5 4 5", "6 4 1 5 6 4 2 5", "4 4 1 1 4 4 5 5", "IABACF"},
    {"menu4.ogg", 43, &kMajor, &kPentatonic, 80, 4, Inst::Ocarina, Inst::PanFlute, Inst::Pluck, 0,
     2, 8, true, false, false, "1 4 1 5 6 4 1 5", "4 1 4 5 6 5 4 5", "4 4 1 1 4 4 5 5", "IABA"},
    {"menu3.ogg", 45, &kAeolian, &kAeolian, 72, 3, Inst::PanFlute, Inst::Ocarina, Inst::Pluck, 4, 2,
     10, true, true, false, "1 6 3 7 1 6 4 5", "4 5 1 6 4 6 7 7", "6 6 4 4 1 1 5 5", "IABA"},
    {"Level2.ogg", 41, &kMajor, &kPentatonic, 104, 4, Inst::PanFlute, Inst::Ocarina, Inst::Marimba,
     1, 3, 0, true, false, false, "1 4 6 5 1 4 2 5", "4 5 3 6 4 5 4 5", "6 4 1 5 6 4 2 5",
     "IABACF"},
    {"Level3.ogg", 45, &kMajor, &kPentatonic, 92, 4, Inst::Marimba, Inst::PanFlute, Inst::Pluck, 3,
     0, 0, true, false, false, "1 6 4 5 1 6 4 5", "4 4 1 1 4 5 1 5", "6 5 4 5 6 5 4 5", "IABACF"},
    {"Level4.ogg", 50, &kDorian, &kDorian, 84, 4, Inst::PanFlute, Inst::Pluck, Inst::Pluck, 3, 2, 1,
     true, true, false, "1 4 1 4 3 7 4 4", "7 7 4 4 3 3 5 4", "3 4 7 1 3 4 5 4", "IABACF"},
    {"Level5.ogg", 40, &kDorian, &kDorian, 96, 4, Inst::Ocarina, Inst::Marimba, Inst::Marimba, 0, 3,
     1, true, false, false, "1 7 4 1 1 7 4 4", "3 4 5 1 3 4 7 7", "4 4 1 1 7 7 4 4", "IABACF"},
    {"Level6.ogg", 43, &kLydian, &kLydian, 100, 4, Inst::Ocarina, Inst::Bell, Inst::Marimba, 1, 0,
     2, true, false, true, "1 2 1 2 1 2 5 2", "6 5 2 1 6 5 2 2", "3 2 1 1 3 2 5 5", "IABACF"},
    {"Level7.ogg", 47, &kDorian, &kDorian, 76, 3, Inst::PanFlute, Inst::Ocarina, Inst::Pluck, 4, 2,
     3, true, true, false, "1 4 1 7 1 4 7 4", "3 7 4 1 3 7 4 4", "1 1 4 4 7 7 4 4", "IABACF"},
    {"Level8.ogg", 48, &kDorian, &kDorian, 112, 4, Inst::Pluck, Inst::PanFlute, Inst::Pluck, 0, 3,
     9, false, true, false, "1 7 3 4 1 7 4 4", "4 4 1 1 7 7 4 5", "3 4 5 1 3 4 7 4", "IABACF"},
    {"Level9.ogg", 40, &kPhrygianDominant, &kPhrygianDominant, 126, 3, Inst::Pluck, Inst::Horn,
     Inst::Pluck, 4, 1, 4, false, false, false, "1 2 1 2 4 7 2 2", "4 4 1 1 7 7 2 2",
     "7 2 4 1 7 2 4 2", "IABACBF"},
    {"Level10.ogg", 48, &kPhrygian, &kPhrygian, 72, 4, Inst::Ocarina, Inst::Bell, Inst::Marimba, 3,
     2, 5, true, true, false, "1 2 1 7 1 6 2 2", "6 7 1 1 4 2 1 2", "4 4 6 6 7 7 2 2", "IABAF"},
    {"Level11.ogg", 41, &kPhrygian, &kPhrygian, 88, 4, Inst::PanFlute, Inst::Pluck, Inst::Marimba,
     1, 3, 5, false, true, false, "1 1 2 1 7 6 7 2", "4 4 3 3 6 7 1 2", "6 6 4 4 3 3 2 2",
     "IABACF"},
    {"Level12.ogg", 50, &kPhrygian, &kPhrygian, 128, 4, Inst::Horn, Inst::PanFlute, Inst::Marimba,
     1, 1, 6, false, true, false, "1 2 1 2 1 7 6 2", "4 3 2 1 4 3 7 2", "6 7 1 1 6 7 2 2",
     "IABACF"},
    {"Level13.ogg", 46, &kMajor, &kMajor, 116, 4, Inst::Horn, Inst::Ocarina, Inst::Marimba, 0, 1, 9,
     true, false, true, "1 5 6 3 4 1 4 5", "4 5 3 6 2 5 1 5", "6 4 1 5 6 4 2 5", "IABACF"},
};

// The reference points into the static table, so it stays valid for the Composer that keeps it.
const SongSpec& SpecOf(const std::string& file) {
  for (const auto& s : kSongs)
    if (file == s.file) return s;
  throw std::invalid_argument("unknown song " + file);
}

// Drum kits: per voice a pattern of one bar, a digit per sixteenth giving the velocity.
struct Kit {
  // Characters other than 1 to 9 are rests and an empty string leaves the voice out. Patterns
  // repeat by their own length, so they should match the bar: 16 characters for four beats, 12 for
  // three.
  const char* frame;
  const char* log;
  const char* shaker;
  const char* rattle;
  const char* clap;
  // Pitch of the log drum, from which the fill at a section's end is derived as well.
  double logHz;
};
// The position in this array is the drumStyle of a song, so inserting a row in the middle would
// change the drums of existing songs.
const Kit kKits[] = {
    /*0 valley*/ {"9.......6.......", "....6.....5..4..", "5.3.5.3.5.3.5.3.", "", "", 330},
    /*1 ruins*/
    {"8.........6.....", "......5.......4.", "..4...4...4...4.", "............5...", "", 260},
    /*2 treasury*/ {"7.......7.......", "", "4343434343434343", "", "....6.......6...", 300},
    /*3 highlands 3/4*/ {"8.....5.....", "........5...", "3.3.3.3.3.3.", "", "", 280},
    /*4 castanets 3/4*/ {"9.....7.....", "", "..4...4...4.", "", "7.5.6.5.7.5.", 300},
    /*5 underworld*/ {"9.....7...9.....", "...5......4...5.", "", "........5.......", "", 150},
    /*6 war drums*/ {"9..79..79..79.7.", "..6...6...6.66..", "4.4.4.4.4.4.4.4.", "", "", 200},
    /*7 triumph*/
    {"9.......8.8.....", "..............56", "4.3.4.3.4.3.4.3.", "", "....7.......7...", 280},
    /*8 calm*/ {"6...............", "", "3...3...3...3...", "", "", 300},
    /*9 march*/ {"8...5...8...5...", "......5.......4.", "3.3.3.3.3.3.3.3.", "", "", 300},
    /*10 hush 3/4*/ {"5...........", "", "2...2...2...", "", "", 300},
};

struct Event {
  // The horn call in Render is the exception: its steps count from the intro's third bar.
  int step;  // sixteenth within the section
  int len;   // in sixteenths
  int midi;
  double vel;
};

// One-bar rhythms for tunes: x starts a note, - holds it, . rests.
const char* kRhythm4[] = {"x---x---x-x-x---", "x-x-x---x---x---", "x---x-x-x-------",
                          "x--x--x-x---x---", "x-------x-x-x-x-", "x---x---x-------",
                          "x-xxx---x---x---", "x--x--x---x-x---"};
// Tune reads one character per step of the bar and is given the size of each list as a literal, so
// a new rhythm needs the full bar length and a new count there.
const char* kCadence4[] = {"x-------x-------", "x---x-----------", "x---------------"};
const char* kSlow4[] = {"x-------x-------", "x-----------x---", "x---x-------x---"};
const char* kRhythm3[] = {"x---x---x---", "x-----x-x---", "x---x-x-x---",
                          "x-------x-x-", "x-x-x---x---", "x--x--x-----"};
const char* kCadence3[] = {"x-----------", "x-------x---"};
const char* kSlow3[] = {"x-------x---", "x-----x-----"};

// Turns a song's scales and progressions into notes. Its methods are const and randomness is
// passed in, so the result depends only on the spec, the arguments and the state of the Rng.
class Composer {
 public:
  Composer(const SongSpec& s) : s_(s), steps_(s.beats * 4) {}

  int StepsPerBar() const { return steps_; }

  // Pitch classes (relative to the tonic) of the triad on a 1-based degree.
  std::vector<int> Chord(int degree) const {
    const auto& h = *s_.harmony;
    int d = degree - 1;
    // The order is root, third, fifth, which the bass and pad rely on, and not rising pitch:
    // degree 5 in major gives 7, 11, 2 because the fifth wraps past the octave.
    return {h[d % 7], h[(d + 2) % 7], h[(d + 4) % 7]};
  }

  // MIDI note of melody-scale index i (0 = the tonic an octave above the bass tonic).
  int MelodyNote(int i) const {
    const auto& m = *s_.melody;
    int n = static_cast<int>(m.size());
    // Division here rounds down for negative indices as well. With five notes, i = -1 gives octave
    // -1 and entry 4, nine semitones above the bass tonic; plain integer division would give
    // octave 0.
    int oct = (i >= 0) ? i / n : -((-i + n - 1) / n);
    return s_.root + 12 + 12 * oct + m[((i % n) + n) % n];
  }

  bool InChord(int i, const std::vector<int>& chord) const {
    // Measured from the tonic, as Chord's values are. The second modulo keeps notes below the
    // tonic in 0 to 11.
    int pc = ((MelodyNote(i) - s_.root) % 12 + 12) % 12;
    return std::find(chord.begin(), chord.end(), pc) != chord.end();
  }

  // Searches outwards one scale step at a time and settles a tie by a random draw. A note already
  // in the chord counts as a tie at distance 0, so it uses up a draw yet comes back unchanged.
  int NearestChordTone(int i, const std::vector<int>& chord, Rng& rng) const {
    for (int d = 0; d < 7; ++d) {
      bool up = InChord(i + d, chord), down = InChord(i - d, chord);
      if (up && down) return rng.Chance(0.5) ? i + d : i - d;
      if (up) return i + d;
      if (down) return i - d;
    }
    // No chord tone within six steps either way: the note is left as it is.
    return i;
  }

  // Eight bars of tune over `prog`: a motif, its answer, the motif again and a cadence.
  std::vector<Event> Tune(const std::vector<int>& prog, Rng& rng, bool slow) const {
    bool three = s_.beats == 3;
    auto pick = [&](const char* const* list, int n) { return list[rng.Below(n)]; };
    const char* r1 = slow ? pick(three ? kSlow3 : kSlow4, three ? 2 : 3)
                          : pick(three ? kRhythm3 : kRhythm4, three ? 6 : 8);
    const char* r2 = slow ? pick(three ? kSlow3 : kSlow4, three ? 2 : 3)
                          : pick(three ? kRhythm3 : kRhythm4, three ? 6 : 8);
    const char* r3 = pick(three ? kRhythm3 : kRhythm4, three ? 6 : 8);
    const char* cad = pick(three ? kCadence3 : kCadence4, three ? 2 : 3);
    // Bars with the same motif seed also have the same rhythm: 0, 2 and 4, then 1 and 5, then 3
    // and 7. Without that, equal seeds would be spent on different notes.
    const char* rhythm[8] = {r1, r2, r1, cad, r1, r2, slow ? r2 : r3, cad};
    // Bars that share a seed share a melodic shape (over their own chords).
    uint64_t a = rng.Next(), b = rng.Next(), c = rng.Next();
    const uint64_t motifSeed[8] = {a, b, a, c, a, b, rng.Next(), c};
    int n = static_cast<int>(s_.melody->size());
    int home = n;  // the tonic an octave above the tune's base
    // Starts on the tonic or one of the two scale notes above it, counted as scale indices and not
    // semitones; MelodyNote converts only when the event is stored.
    int cur = home + rng.Below(3);
    int startOfBar0 = 0;
    std::vector<Event> out;
    for (int bar = 0; bar < 8; ++bar) {
      auto chord = Chord(prog[bar]);
      // A fresh generator per bar replays the same moves whenever the seed repeats; drawing from
      // rng would make each bar different.
      Rng motif(motifSeed[bar]);
      // The second half starts from the opening note again, so bar 4 is heard as a return of the
      // motif.
      if (bar == 4) cur = startOfBar0;
      const char* r = rhythm[bar];
      for (int st = 0; st < steps_; ++st) {
        if (r[st] != 'x') continue;
        int len = 1;
        while (st + len < steps_ && r[st + len] == '-') ++len;
        // The first note of a bar is moved to a chord tone; later notes are corrected only when
        // they fall on a beat, so passing notes may clash between beats.
        bool first = (st == 0), strong = (st % 4 == 0);
        if (first) {
          cur = NearestChordTone(cur, chord, motif);
          if (bar == 0) startOfBar0 = cur;
        } else {
          // Half of the twelve entries are single steps, so tunes mostly move by neighbouring
          // notes with an occasional leap. The size must match Below(12).
          static const int kMoves[] = {-2, -1, -1, -1, 1, 1, 1, 2, 0, 3, -3, 2};
          int mv = kMoves[motif.Below(12)];
          // Lean back towards the middle of the range.
          if (cur > home + n && mv > 0) mv = -mv;
          if (cur < home - 2 && mv < 0) mv = -mv;
          cur += mv;
          if (strong && !InChord(cur, chord)) cur = NearestChordTone(cur, chord, motif);
        }
        // A note is the last when it reaches the end of the bar or is followed by a rest.
        bool last = (bar == 7) && (st + len >= steps_ || r[st + len] == '.');
        // Notes of eight steps or more in the last bar resolve too, so in the cadence
        // x-------x------- both notes come home.
        if (bar == 7 && (last || len >= 8)) {
          // The cadence comes home to the tonic nearest the current note.
          // (or to the chord tone nearest it when the last chord leads back to the top).
          int best = home;
          for (int k = -2; k <= 2; ++k)
            if (std::abs(home + k * n - cur) < std::abs(best - cur)) best = home + k * n;
          // Over a final chord 5 in major (7, 11, 2) the tonic is not a chord tone; its neighbours
          // on both sides are, so a random draw picks one.
          cur = InChord(best, chord) ? best : NearestChordTone(best, chord, motif);
        }
        // Applied last so that it also bounds leaps and corrections. In a seven-note scale the
        // index stays within 4 to 16, and the bounded value is where the next note starts from.
        cur = std::clamp(cur, home - 3, home + n + 2);
        double vel = (strong ? 0.9 : 0.72) + rng.Signed() * 0.05;
        out.push_back({bar * steps_ + st, len, MelodyNote(cur), vel});
      }
    }
    return out;
  }

  // A diatonic third (or so) below each note: the second voice of the last theme.
  std::vector<Event> Harmonise(const std::vector<Event>& tune) const {
    std::vector<Event> out;
    const auto& h = *s_.harmony;
    for (const auto& e : tune) {
      // Works back from MIDI to the distance above the tonic, so the tune's own scale does not
      // matter. A note outside the harmony mode gets no second voice.
      int pc = ((e.midi - s_.root) % 12 + 12) % 12;
      int idx = -1;
      for (int k = 0; k < 7; ++k)
        if (h[k] == pc) idx = k;
      if (idx < 0) continue;
      int below = h[(idx + 5) % 7];  // two scale steps down
      // Adding 12 keeps the drop positive across the octave: above a tonic of 0 the lower note is
      // 9 in major, so the voice goes down 3 semitones.
      int diff = (pc - below + 12) % 12;
      out.push_back({e.step, e.len, e.midi - diff, e.vel * 0.85});
    }
    return out;
  }

 private:
  // A reference, so the spec must outlive the Composer.
  const SongSpec& s_;
  int steps_;
};

// Spaces and characters outside 1 to 7 are skipped, so a mistyped degree shows up as a wrong count
// and throws. Chord can therefore count on degrees of at least 1.
std::vector<int> ParseProg(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p; ++p)
    if (*p >= '1' && *p <= '7') out.push_back(*p - '0');
  if (out.size() != 8) throw std::logic_error("a progression needs eight bars");
  return out;
}

struct Track {
  double level;
  double pan;   // -1 left .. 1 right
  double send;  // into the reverb
};

// Sums notes into four buffers of equal length: dry left and right, and the share of each that
// goes to the reverb. Nothing is clipped or scaled here; Render does that once the whole song is
// in.
class Mixer {
 public:
  Mixer(size_t frames) : l_(frames), r_(frames), sl_(frames), sr_(frames) {}

  void Add(const std::vector<float>& note, double at, const Track& t) {
    long start = static_cast<long>(at * kRate);
    if (start < 0) start = 0;
    // Equal-power panning: pan -1 to 1 becomes an angle of 0 to 90 degrees. In the centre both
    // cosines are 0.707, and the factor 1.414 brings each side back to the plain level.
    double angle = (t.pan + 1.0) * kPi / 4;
    float gl = static_cast<float>(std::cos(angle) * t.level * 1.41421356);
    float gr = static_cast<float>(std::sin(angle) * t.level * 1.41421356);
    float send = static_cast<float>(t.send);
    // A note running past the end is cut, and one starting beyond it adds nothing. The comparison
    // comes first because the unsigned subtraction would wrap.
    size_t n = std::min(note.size(), l_.size() > static_cast<size_t>(start)
                                         ? l_.size() - static_cast<size_t>(start)
                                         : 0);
    for (size_t i = 0; i < n; ++i) {
      float dl = note[i] * gl, dr = note[i] * gr;
      l_[start + i] += dl;
      r_[start + i] += dr;
      sl_[start + i] += dl * send;
      sr_[start + i] += dr * send;
    }
  }

  // Open to Render, which runs the reverb over the two send buffers in place.
  std::vector<float> l_, r_, sl_, sr_;
};

// Builds one song: compose the tunes, lay each section's parts into the mixer, then reverberate,
// fold, level and limit. The steps after the mixing need the complete song, so their order
// matters.
std::vector<float> Render(const SongSpec& s) {
  // Seeded from the file name, so a song comes out the same on each run. Tunes, timing and note
  // noise share this one generator, so adding or moving a draw changes what follows it.
  Rng rng(std::string("song:") + s.file);
  Composer comp(s);
  const int spb = comp.StepsPerBar();
  const double stepSec = 60.0 / s.bpm / 4.0;
  const std::vector<int> progA = ParseProg(s.progA), progB = ParseProg(s.progB),
                         progC = ParseProg(s.progC);
  // Composed before a note is rendered, so changes to the accompaniment leave the melodies as they
  // are.
  std::vector<Event> tuneA = comp.Tune(progA, rng, false);
  std::vector<Event> tuneB = comp.Tune(progB, rng, false);
  std::vector<Event> tuneC = comp.Tune(progC, rng, true);

  int bars = 0;
  // Must agree with the section lengths used in the loop below, or the parts would not fill the
  // loop exactly.
  for (const char* f = s.form; *f; ++f) bars += (*f == 'I') ? 4 : 8;
  const double loopSec = bars * spb * stepSec;
  const size_t loop = static_cast<size_t>(loopSec * kRate + 0.5);
  // Six extra seconds catch releases and reverb that outlast the last bar; they are folded back at
  // the end.
  const size_t tail = static_cast<size_t>(6.0 * kRate);
  Mixer mix(loop + tail);

  const Track lead{0.55, -0.08, 0.35}, answer{0.45, 0.3, 0.38}, arp{0.26, -0.35, 0.3},
      pad{0.13, 0.0, 0.55}, bass{0.5, 0.0, 0.05}, drone{0.22, 0.0, 0.35}, bell{0.28, 0.35, 0.6},
      frame{0.62, 0.05, 0.12}, logd{0.36, 0.3, 0.18}, shaker{0.2, 0.45, 0.12},
      rattle{0.22, -0.45, 0.15}, clap{0.26, -0.2, 0.15};
  const Kit& kit = kKits[s.drumStyle];
  // Shifts a note by up to 4 ms either way. Early notes at the start would fall before the buffer,
  // hence the floor of 0 where it is used.
  auto human = [&]() { return rng.Signed() * 0.004; };
  auto play = [&](Inst inst, int midi, double at, double hold, double vel, const Track& t) {
    std::vector<float> note = RenderNote(inst, MidiHz(midi), hold, vel, rng);
    mix.Add(note, std::max(0.0, at + human()), t);
  };
  auto playTune = [&](const std::vector<Event>& tune, Inst inst, double t0, const Track& t,
                      int shift) {
    for (const auto& e : tune)
      play(inst, e.midi + shift, t0 + e.step * stepSec, e.len * stepSec * 0.92, e.vel, t);
  };

  int barAt = 0;
  for (const char* f = s.form; *f; ++f) {
    const char sec = *f;
    const int len = (sec == 'I') ? 4 : 8;
    const std::vector<int>& prog = (sec == 'B') ? progB : (sec == 'C') ? progC : progA;
    const double t0 = barAt * spb * stepSec;
    const bool finalTheme = (sec == 'F');
    const int drums = (sec == 'I' || sec == 'C') ? 1 : finalTheme ? 3 : 2;
    // Tunes.
    if (sec == 'A' || sec == 'F') playTune(tuneA, s.lead, t0, lead, 0);
    if (sec == 'F') playTune(comp.Harmonise(tuneA), s.answer, t0, answer, 0);
    if (sec == 'B') playTune(tuneB, s.answer, t0, answer, 0);
    if (sec == 'C') playTune(tuneC, s.lead, t0, lead, 0);
    // The offsets below suit bars of 16 steps: the last call note ends 14 steps into its bar,
    // which a three-beat bar of 12 would not hold.
    if (sec == 'I' && s.lead == Inst::Horn) {
      // A horn call over the intro's second half: fifth, fifth, fifth, octave; then a
      // falling answer that lands on the tonic as the theme begins.
      const int fifth = s.root + 19, top = s.root + 24, third = s.root + 12 + comp.Chord(1)[1];
      const Event call[] = {{0, 2, fifth, 0.8},    {2, 1, fifth, 0.7},   {3, 1, fifth, 0.75},
                            {4, 8, top, 0.95},     {spb, 3, fifth, 0.8}, {spb + 4, 4, third, 0.8},
                            {spb + 8, 6, top, 0.9}};
      for (const auto& e : call)
        play(Inst::Horn, e.midi, t0 + (2 * spb + e.step) * stepSec, e.len * stepSec * 0.9, e.vel,
             answer);
    }
    for (int b = 0; b < len; ++b) {
      const double tb = t0 + b * spb * stepSec;
      const double barSec = spb * stepSec;
      // An intro has only four bars, so it uses the first half of progression A.
      const auto chord = comp.Chord(prog[b]);
      const int chordRoot = s.root + chord[0];
      // Harmony: the pad holds the chord; the drone holds the tonic under a section.
      if (s.pad || sec == 'C' || sec == 'I') {
        for (size_t k = 0; k < chord.size(); ++k) {
          int note = s.root + 12 + chord[k];
          // Keeps the pad between root + 17 and root + 28 whatever the chord. The tonic triad in
          // major, at 12, 16 and 19, becomes 24, 28 and 19.
          if (note < s.root + 17) note += 12;
          Track p = pad;
          p.pan = (k == 0) ? 0.0 : (k == 1 ? -0.5 : 0.5);
          play(Inst::Pad, note, tb, barSec, 0.8, p);
        }
      }
      // Played once per section. It stops holding one second before the end, and its two-second
      // release carries it into the next section.
      if (s.drone && b == 0) play(Inst::Drone, s.root - 12, tb, len * barSec - 1.0, 0.8, drone);
      // Sounds the chord's root in the first bar of eight and its fifth in the fifth bar.
      if (s.bells && b % 4 == 0 && (sec == 'I' || sec == 'C' || sec == 'F'))
        play(Inst::Bell, s.root + 36 + chord[b % 8 == 0 ? 0 : 2], tb, 0.5, 0.7, bell);
      // The accompaniment.
      bool sparse = (sec == 'I' && b < 2);
      if (!sparse) {
        std::vector<int> tones;
        for (int oct = 0; oct < 2; ++oct)
          for (int pc : chord) tones.push_back(s.root + 12 + pc + 12 * oct);
        // Chord order is not pitch order, so the six tones are sorted to make index 0 the lowest.
        // Degree 5 in major gives 14, 19, 23, 26, 31, 35 above the root. Pattern indices must stay
        // below 6.
        std::sort(tones.begin(), tones.end());
        double v = (sec == 'C') ? 0.55 : 0.75;
        switch (s.arpStyle) {
          case 0: {
            static const int idx[] = {0, 1, 2, 3, 4, 3, 2, 1};
            // A three-beat bar has six eighths and so plays only the first six entries of the
            // pattern.
            for (int k = 0; k < spb / 2; ++k)
              play(s.arp, tones[idx[k % 8]], tb + k * 2 * stepSec, 2 * stepSec,
                   v * (k % 2 ? 0.8 : 1.0), arp);
            break;
          }
          case 1: {
            static const int idx[] = {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 4, 2, 3, 2};
            for (int k = 0; k < spb; ++k)
              play(s.arp, tones[idx[k % 16]], tb + k * stepSec, stepSec, v * (k % 4 ? 0.6 : 0.95),
                   arp);
            break;
          }
          case 2:
            // Starts two sixteenths after each beat, using the middle tones; the 8 ms between them
            // makes a quick strum.
            for (int beat = 0; beat < s.beats; ++beat)
              for (int k = 0; k < 3; ++k)
                play(s.arp, tones[k + 1], tb + (beat * 4 + 2) * stepSec + k * 0.008, stepSec * 1.5,
                     v * 0.8, arp);
            break;
          case 3: {
            static const int idx[] = {0, 2, 1, 3};
            for (int beat = 0; beat < s.beats; ++beat)
              play(s.arp, tones[idx[beat % 4]], tb + beat * 4 * stepSec, 4 * stepSec, v, arp);
            break;
          }
          case 4:
            // Begins on the second beat, leaving the first to the bass.
            for (int beat = 1; beat < s.beats; ++beat)
              for (int k = 0; k < 3; ++k)
                play(s.arp, tones[k + 1], tb + beat * 4 * stepSec + k * 0.012, stepSec * 3,
                     v * 0.75, arp);
            break;
        }
      }
      // Bass.
      if (!(sec == 'I' && b < 2)) {
        // Keeps the bass between root - 4 and root + 7. A chord root 9 semitones up is played 3
        // below the tonic instead.
        int low = chordRoot > s.root + 7 ? chordRoot - 12 : chordRoot;
        // The chord's fifth may have wrapped past the octave: for degree 5 in major, 2 - 7 + 12
        // gives 7 semitones above the low note.
        int fifth = low + ((chord[2] - chord[0] + 12) % 12);
        switch (s.bassStyle) {
          case 0:
            play(Inst::Bass, low, tb, barSec * 0.7, 0.9, bass);
            play(Inst::Bass, fifth, tb + (spb - 2) * stepSec, 2 * stepSec * 0.8, 0.7, bass);
            break;
          case 1:
            for (int k = 0; k < spb / 2; ++k)
              play(Inst::Bass, k % 2 ? low + 12 : low, tb + k * 2 * stepSec, 1.6 * stepSec,
                   k % 2 ? 0.6 : 0.9, bass);
            break;
          case 2:
            play(Inst::Bass, low, tb, barSec * 0.95, 0.8, bass);
            break;
          case 3:
            play(Inst::Bass, low, tb, 5 * stepSec, 0.9, bass);
            play(Inst::Bass, low, tb + 6 * stepSec, 2 * stepSec, 0.7, bass);
            // In a three-beat bar this note fills steps 8 to 11 and ends exactly with the bar.
            if (spb > 8) play(Inst::Bass, fifth, tb + 8 * stepSec, 4 * stepSec, 0.8, bass);
            break;
        }
      }
      // Drums. The last bar of a section fills into the next.
      bool fill = (b == len - 1) && drums >= 2;
      auto hits = [&](const char* pat, Inst inst, double hz, const Track& t, double scale) {
        size_t n = std::strlen(pat);
        // Testing n in the condition ends the loop at once for an empty pattern, before the modulo
        // could divide by zero.
        for (int st = 0; st < spb && n; ++st) {
          char c = pat[st % n];
          if (c < '1' || c > '9') continue;
          // A digit 9 gives full velocity and 6 gives two thirds, each then lowered by up to 8% so
          // repeats are not identical.
          double vel = (c - '0') / 9.0 * scale * (0.92 + 0.08 * rng.Unit());
          std::vector<float> note =
              RenderNote(inst, hz * (1.0 + 0.02 * rng.Signed()), 0.05, vel, rng);
          mix.Add(note, std::max(0.0, tb + st * stepSec + human() * 0.5), t);
        }
      };
      double quiet = drums == 1 ? 0.6 : 1.0;
      if (drums >= 2 || b % 2 == 0) hits(kit.frame, Inst::FrameDrum, 72, frame, quiet);
      hits(kit.shaker, Inst::Shaker, 5200, shaker, quiet);
      if (drums >= 2) {
        hits(kit.rattle, Inst::Rattle, 3400, rattle, 1.0);
        hits(kit.clap, Inst::Clap, 1700, clap, 1.0);
        // The fill uses the same drum, so the regular pattern rests in that bar.
        if (!fill) hits(kit.log, Inst::LogDrum, kit.logHz, logd, 1.0);
      }
      if (fill) {
        for (int st = spb / 2; st < spb; ++st) {
          // The pitch falls through the second half of the bar: with 16 steps, from 1.3 times
          // logHz at step 8 to about 0.86 times at step 15.
          double hz = kit.logHz * (1.3 - 0.5 * (st - spb / 2) / (spb / 2.0));
          std::vector<float> note =
              RenderNote(Inst::LogDrum, hz, 0.05, 0.55 + 0.04 * (st % 4), rng);
          mix.Add(note, tb + st * stepSec, logd);
        }
      }
    }
    barAt += len;
  }

  // Reverb the sends, then fold everything past the loop's end back onto its start: the
  // song's own end rings on into its beginning exactly as it would when looped.
  Reverb(mix.sl_, mix.sr_, 0.86, 0.25);
  const float wet = 1.6f;
  std::vector<float> left(loop), right(loop);
  for (size_t i = 0; i < loop + tail; ++i) {
    // In a 70 s song, sound at 71 s is added at 1 s.
    size_t j = i % loop;
    left[j] += mix.l_[i] + wet * mix.sl_[i];
    right[j] += mix.r_[i] + wet * mix.sr_[i];
  }
  // Every song to one loudness, then the limiter catches the peaks.
  double sum = 0;
  for (size_t i = 0; i < loop; ++i) sum += left[i] * left[i] + right[i] * right[i];
  // Measured over both channels after folding, so the wrapped tail counts towards the loudness.
  double rms = std::sqrt(sum / (2.0 * loop));
  // A silent mix would divide by zero, so it keeps a gain of 1.
  double gain = rms > 0 ? DbGain(kSongRmsDb) / rms : 1.0;
  for (size_t i = 0; i < loop; ++i) {
    left[i] = static_cast<float>(left[i] * gain);
    right[i] = static_cast<float>(right[i] * gain);
  }
  // Must follow the gain, which can lift peaks above the ceiling.
  LoopLimiter(left, right, DbGain(-1.3));
  // Interleaved left, right: two values per frame.
  std::vector<float> out(loop * 2);
  for (size_t i = 0; i < loop; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
  return out;
}

}  // namespace

// Built once, on first use, in table order. Later calls return the same vector, so callers may
// keep the reference.
const std::vector<std::string>& SongFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> v;
    for (const auto& s : kSongs) v.push_back(s.file);
    return v;
  }();
  return files;
}

// The generator, composer and mixer are local to each call, which lets the workers in
// GenerateSounds render different songs at the same time. An unknown name throws from SpecOf.
std::vector<float> RenderSong(const std::string& file) { return Render(SpecOf(file)); }

}  // namespace content::sound
