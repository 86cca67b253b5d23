// The effects: one short recipe each, dry and mono, normalised to peak at -3 dBFS.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "sound/dsp.h"
#include "sound/sound.h"

namespace content::sound {

namespace {

using Buffer = std::vector<float>;

size_t Len(double seconds) { return static_cast<size_t>(seconds * kRate); }
double T(size_t i) { return static_cast<double>(i) / kRate; }

void Mix(Buffer& into, const Buffer& add, double at, double gain) {
  size_t start = Len(at);
  for (size_t i = 0; i < add.size() && start + i < into.size(); ++i)
    into[start + i] += static_cast<float>(add[i] * gain);
}

// A decaying set of inharmonic sine partials: pings, dings and chimes.
Buffer Partials(double seconds, const std::vector<double>& hz, const std::vector<double>& amp,
                const std::vector<double>& decay) {
  Buffer out(Len(seconds));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), v = 0;
    for (size_t k = 0; k < hz.size(); ++k)
      v += amp[k] * std::exp(-t / decay[k]) * std::sin(kTwoPi * hz[k] * t);
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0007));
  }
  // Whatever still rings at the end fades out instead of stopping with a click.
  FadeEdges(out, 0, static_cast<int>(out.size() * 3 / 10));
  return out;
}

// A gunshot: a bright crack of noise, a body of band-passed noise and a low thump.
Buffer Shot(Rng& rng, double seconds, double crackHz, double bodyHz, double thumpHz, double decay) {
  Buffer out(Len(seconds));
  Biquad crack, body, lp;
  crack.HighPass(crackHz, 0.7);
  body.BandPass(bodyHz, 0.8);
  lp.LowPass(bodyHz * 3, 0.7);
  double ph = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    double f = thumpHz * (1.0 + 1.5 * std::exp(-t / 0.01));
    ph += f / kRate;
    double v = crack.Run(n) * 1.4 * std::exp(-t / 0.006) +
               lp.Run(body.Run(n)) * 2.2 * std::exp(-t / decay) +
               std::sin(kTwoPi * ph) * 0.9 * std::exp(-t / (decay * 0.8));
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0004));
  }
  return out;
}

// A soft footfall: low-passed noise with a quick swell and a fall.
Buffer Thud(Rng& rng, double seconds, double hz, double grit) {
  Buffer out(Len(seconds));
  Biquad lp, lp2, hp;
  lp.LowPass(hz, 0.8);
  lp2.LowPass(hz * 1.2, 0.7);
  hp.BandPass(hz * 6, 1.5);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    double env = std::min(1.0, t / 0.004) * std::exp(-t / (seconds * 0.22));
    double v = lp2.Run(lp.Run(n)) * 3.0 + hp.Run(n) * grit * std::exp(-t / 0.008);
    out[i] = static_cast<float>(v * env);
  }
  return out;
}

// A voice: harmonics of a falling pitch through three vowel formants.
struct Vowel {
  double f1, f2, f3;
};
Buffer Voice(Rng& rng, double seconds, double hzFrom, double hzTo, Vowel from, Vowel to,
             double rasp) {
  Buffer out(Len(seconds));
  Biquad b1, b2, b3;
  double ph = 0;
  double jitter = 0;
  OnePole jit;
  jit.Set(30);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), u = t / seconds;
    double shape = u * u * (3 - 2 * u);
    if (i % 32 == 0) {
      double f1 = from.f1 + (to.f1 - from.f1) * shape, f2 = from.f2 + (to.f2 - from.f2) * shape,
             f3 = from.f3 + (to.f3 - from.f3) * shape;
      b1.BandPass(f1, 5);
      b2.BandPass(f2, 7);
      b3.BandPass(f3, 9);
    }
    jitter = jit.Run(rng.Signed());
    double hz = (hzFrom * std::pow(hzTo / hzFrom, shape)) * (1.0 + 0.03 * jitter * rasp * 4);
    ph += hz / kRate;
    ph -= std::floor(ph);
    // A band-limited buzz: harmonics with a 1/k roll-off up to 5 kHz.
    double src = 0;
    int top = std::max(1, static_cast<int>(5000 / hz));
    for (int k = 1; k <= top; ++k) src += std::sin(kTwoPi * ph * k) / k;
    src += rng.Signed() * rasp;
    double v = b1.Run(src) * 1.0 + b2.Run(src) * 0.6 + b3.Run(src) * 0.3;
    double env = std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / (seconds * 0.35));
    out[i] = static_cast<float>(v * env);
  }
  return out;
}

Buffer Ghost(Rng& rng) {
  Buffer out(Len(1.0));
  double p1 = 0, p2 = 0, p3 = 0;
  Biquad air;
  air.BandPass(1400, 2.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), u = t / 1.0;
    double glide = 760 + 220 * std::sin(kPi * u * 0.9) - 120 * u;
    double waver = 1.0 + 0.025 * std::sin(kTwoPi * 5.5 * t) + 0.01 * std::sin(kTwoPi * 1.7 * t);
    p1 += glide * waver / kRate;
    p2 += glide * waver * 1.013 / kRate;
    p3 += glide * waver * 1.5 * 0.994 / kRate;
    double v = std::sin(kTwoPi * p1) + 0.8 * std::sin(kTwoPi * p2) + 0.15 * std::sin(kTwoPi * p3) +
               air.Run(rng.Signed()) * 0.5;
    double env = std::sin(kPi * std::min(1.0, u)) * (0.7 + 0.3 * std::sin(kTwoPi * 3.1 * t));
    out[i] = static_cast<float>(v * env);
  }
  return out;
}

// The conveyor: a motor hum and a rattle of rollers, short with soft edges, so that one
// play every second frame runs into a steady mechanical chug, not a buzz of clicks.
Buffer Belt(Rng& rng) {
  Buffer out(Len(0.052));
  Biquad rattle;
  rattle.BandPass(900, 1.2);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), p = kTwoPi * 98 * t;
    double hum =
        std::sin(p) + 0.5 * std::sin(2 * p) + 0.3 * std::sin(3 * p) + 0.12 * std::sin(5 * p);
    double roll = rattle.Run(rng.Signed()) * (0.6 + 0.4 * std::sin(kTwoPi * 147 * t));
    out[i] = static_cast<float>(hum * 0.7 + roll * 0.8);
  }
  FadeEdges(out, Len(0.012), Len(0.016));
  return out;
}

Buffer Complete(Rng&) {
  // A rising major arpeggio on marimba-like bars, the top note rung longer with a bell.
  Buffer out(Len(1.8));
  const double notes[] = {72, 76, 79, 84, 88};
  for (int k = 0; k < 5; ++k) {
    double hz = MidiHz(notes[k]);
    bool top = k == 4;
    Buffer n = Partials(top ? 1.4 : 0.7, {hz, hz * 3.93, hz * 2.0}, {1.0, 0.3, top ? 0.35 : 0.15},
                        {top ? 0.5 : 0.25, 0.06, top ? 0.4 : 0.15});
    Mix(out, n, k * 0.09, top ? 1.0 : 0.8);
  }
  return out;
}

Buffer Lats(Rng& rng) {
  // A shot strikes flesh: a wet slap with a low body.
  Buffer out(Len(0.14));
  Biquad bp, lp;
  bp.BandPass(1200, 0.9);
  lp.LowPass(400, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    double v = bp.Run(n) * 1.6 * std::exp(-t / 0.012) + lp.Run(n) * 3.0 * std::exp(-t / 0.035) +
               std::sin(kTwoPi * 95 * t) * 0.6 * std::exp(-t / 0.04);
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0005));
  }
  return out;
}

Buffer Points(Rng&) {
  // A coin: two bright partials and a short shimmer, quick enough to repeat each frame.
  return Partials(0.22, {1976, 2960, 4980}, {1.0, 0.6, 0.2}, {0.07, 0.05, 0.02});
}

Buffer Click(Rng& rng, double hz, double seconds) {
  Buffer out(Len(seconds));
  Biquad bp;
  bp.BandPass(hz, 3.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i);
    double v = bp.Run(rng.Signed()) * 3.0 * std::exp(-t / 0.004) +
               std::sin(kTwoPi * hz * 0.7 * t) * 0.5 * std::exp(-t / 0.01);
    out[i] = static_cast<float>(v);
  }
  return out;
}

Buffer Clip(Rng& rng) {
  // Reload: the magazine seats (lower click), then the slide (sharper click).
  Buffer out(Len(0.32));
  Mix(out, Click(rng, 1800, 0.06), 0.0, 0.9);
  Mix(out, Click(rng, 3200, 0.06), 0.19, 1.0);
  return out;
}

Buffer Spikes(Rng& rng) {
  // A metallic shing: spikes scraping out of their holes and ringing.
  Buffer out(Len(0.5));
  Biquad b1, b2, hp;
  hp.HighPass(3000, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i);
    if (i % 32 == 0) {
      b1.BandPass(3800 + 2600 * std::min(1.0, t / 0.08), 8);
      b2.BandPass(6200 + 1800 * std::min(1.0, t / 0.08), 8);
    }
    double n = rng.Signed();
    double scrape =
        (b1.Run(n) + b2.Run(n)) * 2.0 * std::exp(-t / 0.09) + hp.Run(n) * 0.3 * std::exp(-t / 0.02);
    double ring = 0.5 * std::sin(kTwoPi * 4350 * t) * std::exp(-t / 0.16) +
                  0.35 * std::sin(kTwoPi * 6710 * t) * std::exp(-t / 0.11) +
                  0.25 * std::sin(kTwoPi * 2870 * t) * std::exp(-t / 0.2);
    out[i] =
        static_cast<float>((scrape + ring * std::min(1.0, t / 0.01)) * std::min(1.0, t / 0.002));
  }
  return out;
}

Buffer Teleport(Rng& rng) {
  // A rising sweep through three detuned voices (a chorus) with a glitter of noise.
  Buffer out(Len(1.0));
  double ph[3] = {0, 0.3, 0.6};
  const double det[3] = {1.0, 1.007, 0.993};
  Biquad sparkle;
  sparkle.HighPass(6000, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), u = t / 1.0;
    double hz = 180 * std::pow(12.0, u);
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      double lfo = 1.0 + 0.004 * std::sin(kTwoPi * (0.8 + k * 0.37) * t + k);
      ph[k] += hz * det[k] * lfo / kRate;
      ph[k] -= std::floor(ph[k]);
      v += std::sin(kTwoPi * ph[k]) + 0.3 * std::sin(2 * kTwoPi * ph[k]);
    }
    v = v / 3 + sparkle.Run(rng.Signed()) * 0.3 * u;
    double env = std::min(1.0, t / 0.08) * std::min(1.0, (1.0 - t) / 0.25);
    out[i] = static_cast<float>(v * env * (0.85 + 0.15 * std::sin(kTwoPi * 9 * t)));
  }
  return out;
}

Buffer Button(Rng& rng) {
  // A stone pressure plate: a dull knock with a short gritty edge.
  Buffer out(Len(0.11));
  Biquad bp, grit;
  bp.BandPass(700, 2.0);
  grit.BandPass(2500, 1.5);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    double v = bp.Run(n) * 2.5 * std::exp(-t / 0.015) + grit.Run(n) * 0.8 * std::exp(-t / 0.004) +
               std::sin(kTwoPi * 170 * t) * 0.7 * std::exp(-t / 0.025);
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0005));
  }
  return out;
}

Buffer Shell(Rng&, double base, double second) {
  // A brass casing on stone: two pings, the second a bounce, softer and sooner over.
  Buffer out(Len(0.2));
  std::vector<double> hz = {base, base * 1.71, base * 2.83, base * 4.12};
  Buffer ping = Partials(0.1, hz, {1.0, 0.6, 0.4, 0.2}, {0.03, 0.022, 0.015, 0.01});
  Mix(out, ping, 0.0, 1.0);
  Mix(out, ping, second, 0.5);
  return out;
}

Buffer Crack(Rng& rng) {
  // A floor gives way: a sharp crack, crumbling grit and a low settling rumble.
  Buffer out(Len(0.7));
  Biquad hp, lp, lp2, gritBand;
  hp.HighPass(1500, 0.7);
  lp.LowPass(180, 0.7);
  lp2.LowPass(220, 0.7);
  gritBand.BandPass(2200, 1.2);
  std::vector<double> grains;
  for (int k = 0; k < 40; ++k) grains.push_back(0.03 + rng.Unit() * rng.Unit() * 0.55);
  std::sort(grains.begin(), grains.end());
  size_t g = 0;
  double grain = 0;
  OnePole grainEnv;
  grainEnv.Set(400);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    while (g < grains.size() && grains[g] <= t) {
      grain += (0.3 + rng.Unit() * 0.5) * std::exp(-t / 0.3);
      ++g;
    }
    grain *= 0.9975;
    double smoothGrain = grainEnv.Run(grain);
    double v = hp.Run(n) * 2.2 * std::exp(-t / 0.01) + gritBand.Run(n) * smoothGrain * 1.2 +
               lp2.Run(lp.Run(n)) * 9.0 * std::min(1.0, t / 0.04) * std::exp(-t / 0.22);
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0004));
  }
  return out;
}

Buffer Naps(Rng& rng) {
  // The menu tick: tiny, high and dry.
  Buffer out(Len(0.03));
  Biquad bp;
  bp.BandPass(3400, 4.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i);
    out[i] = static_cast<float>(bp.Run(rng.Signed()) * 2.0 * std::exp(-t / 0.0025) +
                                std::sin(kTwoPi * 2200 * t) * 0.6 * std::exp(-t / 0.005));
  }
  return out;
}

Buffer Pickup(Rng&) {
  // A bright two-note chime: a fifth up, bell partials.
  Buffer out(Len(0.6));
  for (int k = 0; k < 2; ++k) {
    double hz = MidiHz(k == 0 ? 88 : 95);
    Buffer n = Partials(0.5, {hz, hz * 2.76, hz * 5.4}, {1.0, 0.4, 0.15}, {0.22, 0.08, 0.03});
    Mix(out, n, k * 0.08, k == 0 ? 0.8 : 1.0);
  }
  return out;
}

Buffer Hit(Rng& rng) {
  // A creature's blow lands: a punch of low thump and a dry slap.
  Buffer out(Len(0.18));
  Biquad bp, lp;
  bp.BandPass(800, 1.0);
  lp.LowPass(300, 0.8);
  double ph = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    ph += 70 * (1.0 + 1.2 * std::exp(-t / 0.015)) / kRate;
    double v = std::sin(kTwoPi * ph) * 1.2 * std::exp(-t / 0.05) +
               bp.Run(n) * 1.5 * std::exp(-t / 0.01) + lp.Run(n) * 1.5 * std::exp(-t / 0.03);
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.0005));
  }
  return out;
}

Buffer Arrow(Rng& rng) {
  // The trap's string twangs, then the arrow whooshes past: band-passed noise that swells
  // and falls in pitch.
  Buffer out(Len(0.42));
  Biquad bp, bp2;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), u = t / 0.42;
    if (i % 32 == 0) {
      bp.BandPass(1800 * std::pow(0.4, u), 3.0);
      bp2.BandPass(2600 * std::pow(0.45, u), 4.0);
    }
    double n = rng.Signed();
    double whoosh = (bp.Run(n) + 0.5 * bp2.Run(n)) * 2.5 * std::sin(kPi * std::min(1.0, u * 1.05)) *
                    std::sin(kPi * std::min(1.0, u * 1.05));
    double twang = std::sin(kTwoPi * 220 * t * (1 - 0.1 * t)) * 0.6 * std::exp(-t / 0.05);
    out[i] = static_cast<float>((whoosh + twang) * std::min(1.0, t / 0.001));
  }
  return out;
}

Buffer Rock(Rng& rng) {
  // A stone ball released: a low rolling rumble with a grinding edge.
  Buffer out(Len(1.3));
  Biquad lp, lp2, grind;
  lp.LowPass(140, 0.9);
  lp2.LowPass(160, 0.7);
  grind.BandPass(600, 1.0);
  OnePole bumps;
  bumps.Set(12);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = T(i), n = rng.Signed();
    double bump = 0.6 + 0.8 * std::fabs(bumps.Run(rng.Signed() * 6.0));
    double v = lp2.Run(lp.Run(n)) * 10.0 * bump + grind.Run(n) * 0.25 * bump +
               std::sin(kTwoPi * 48 * t) * 0.25;
    double env = std::min(1.0, t / 0.06) * std::min(1.0, (1.3 - t) / 0.5);
    out[i] = static_cast<float>(v * env);
  }
  return out;
}

struct Recipe {
  std::function<Buffer(Rng&)> make;
  EffectLimits limits;
};

const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = {
      {"ghost.wav", {Ghost, {0.5, 1.2}}},
      {"belt.wav", {Belt, {0.03, 0.055}}},
      {"complete.wav", {Complete, {0.8, 2.0}}},
      {"lats2.wav", {Lats, {0.06, 0.25}}},
      {"points2.wav", {Points, {0.1, 0.3}}},
      {"clip.wav", {Clip, {0.15, 0.4}}},
      {"spikes1.wav", {Spikes, {0.2, 0.7}}},
      {"teleport.wav", {Teleport, {0.5, 1.5}}},
      {"button.wav", {Button, {0.05, 0.2}}},
      {"shot.wav", {[](Rng& r) { return Shot(r, 0.2, 2500, 900, 110, 0.03); }, {0.1, 0.25}}},
      {"shot2.wav", {[](Rng& r) { return Shot(r, 0.26, 3500, 1300, 95, 0.04); }, {0.12, 0.3}}},
      {"shot3.wav", {[](Rng& r) { return Shot(r, 0.34, 5000, 1800, 85, 0.055); }, {0.15, 0.4}}},
      {"askel.wav", {[](Rng& r) { return Thud(r, 0.07, 260, 0.15); }, {0.04, 0.08}}},
      {"askel2.wav", {[](Rng& r) { return Thud(r, 0.06, 340, 0.35); }, {0.04, 0.08}}},
      {"shell1.wav", {[](Rng& r) { return Shell(r, 3150, 0.075); }, {0.08, 0.25}}},
      {"shell2.wav", {[](Rng& r) { return Shell(r, 3720, 0.06); }, {0.08, 0.25}}},
      {"crack.wav", {Crack, {0.3, 0.9}}},
      {"naps.wav", {Naps, {0.01, 0.05}}},
      {"argh1.wav",
       {[](Rng& r) {
          return Voice(r, 0.75, 135, 85, {650, 1080, 2300}, {480, 800, 2200}, 0.25);
        },
        {0.4, 1.0}}},
      {"argh2.wav",
       {[](Rng& r) {
          return Voice(r, 0.85, 110, 68, {520, 860, 2200}, {300, 760, 2100}, 0.35);
        },
        {0.4, 1.0}}},
      {"auts.wav",
       {[](Rng& r) {
          return Voice(r, 0.36, 290, 200, {780, 1200, 2600}, {340, 900, 2300}, 0.1);
        },
        {0.2, 0.5}}},
      {"test.wav", {Pickup, {0.3, 0.8}}},
      {"hit.wav", {Hit, {0.08, 0.25}}},
      {"arrow.wav", {Arrow, {0.2, 0.6}}},
      {"rock.wav", {Rock, {0.6, 1.6}}},
  };
  return recipes;
}

const Recipe& RecipeOf(const std::string& file) {
  auto it = Recipes().find(file);
  if (it == Recipes().end()) throw std::invalid_argument("unknown effect " + file);
  return it->second;
}

}  // namespace

const std::vector<std::string>& EffectFiles() {
  static const std::vector<std::string> files = {
      "ghost.wav",  "belt.wav",    "complete.wav", "lats2.wav",  "points2.wav",
      "clip.wav",   "spikes1.wav", "teleport.wav", "button.wav", "shot.wav",
      "shot2.wav",  "shot3.wav",   "askel.wav",    "askel2.wav", "shell1.wav",
      "shell2.wav", "crack.wav",   "naps.wav",     "argh1.wav",  "argh2.wav",
      "auts.wav",   "test.wav",    "hit.wav",      "arrow.wav",  "rock.wav"};
  return files;
}

EffectLimits LimitsOf(const std::string& effectFile) { return RecipeOf(effectFile).limits; }

std::vector<float> RenderEffect(const std::string& file) {
  const Recipe& r = RecipeOf(file);
  Rng rng("effect:" + file);
  Buffer b = r.make(rng);
  // Remove any offset, end on silence, and bring the peak to -3 dBFS.
  Biquad dc;
  dc.HighPass(25, 0.7);
  for (float& x : b) x = static_cast<float>(dc.Run(x));
  FadeEdges(b, 8, std::min<int>(static_cast<int>(b.size()) / 4, Len(0.01)));
  double peak = 0;
  for (float x : b) peak = std::max(peak, static_cast<double>(std::fabs(x)));
  double gain = peak > 0 ? DbGain(-3.0) / peak : 0.0;
  for (float& x : b) x = static_cast<float>(x * gain);
  return b;
}

}  // namespace content::sound
