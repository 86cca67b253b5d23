// Music and effects: registering the songs, the start of a song, the mixer's cost, the mix
// bus's limiter and the device's latency. Prints figures; never fails. Reads snd/shot2.wav and
// snd/Level13.ogg from the game folder (argv[1], else the built one) for the limiter's burst.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchtools.h"
#include "engine/quillonsfx.h"
#include "platform/audio/audiere.h"
#include "platform/audio/oggencode.h"

namespace {

using bench::Clock;
using bench::Ms;

// Builds sixteen synthetic songs and a noise burst in a temporary folder, then times the audio
// layer on them and prints four groups of figures. Sections (1) to (3) share one taudiere, and
// main pulls the sound itself by calling mix, so the work is timed without waiting for playback.
// Section (4) switches back to the ordinary device and only reads its buffer size. The order
// matters: files first, then the working folder and the pulled device, then loading, and the
// folder is removed last.
constexpr int kRate = 44100;
constexpr int kSongSeconds = 120;

// Two minutes of music-like sound (a plucked melody over a pad, with a shaker), so the encoder
// spends about as many bits as on a real song.
std::vector<float> MakeMusic(int seed) {
  const size_t frames = size_t(kRate) * kSongSeconds;
  std::vector<float> pcm(frames * 2);
  const double scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
  // Each seed gives its own noise sequence; the + 1 keeps seed 0 from starting at zero.
  uint32_t noise = 0x9E3779B9u * uint32_t(seed + 1);
  // One semitone higher per seed: seed 0 is 196 Hz and seed 12 is 392 Hz.
  double base = 196.0 * std::pow(2.0, seed / 12.0);
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / kRate;
    size_t note = size_t(t * 4);
    // Steps through the scale four notes a second, and note / 7 shifts the pattern after every
    // seven notes. With seed 0, note 1 picks entry 5 (12 semitones, 392 Hz) and note 7 picks 36 %
    // 8 = 4 (9 semitones).
    double hz = base * std::pow(2.0, scale[(note * 5 + note / 7 + size_t(seed)) % 8] / 12.0);
    double nt = t - double(note) / 4;
    // The envelope restarts at 1 with each note and has fallen to about 0.22 when the next begins,
    // 0.25 s later.
    double pluck = std::exp(-6 * nt) *
                   (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(2 * M_PI * 2 * hz * t + 0.3) +
                    0.15 * std::sin(2 * M_PI * 3 * hz * t));
    double pad = 0.2 * (std::sin(2 * M_PI * base / 2 * t) + std::sin(2 * M_PI * base * 0.749 * t));
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits of the noise become a value from -1 up to just under 1; the burst restarts
    // every eighth of a second.
    double shaker =
        (double(noise >> 8) / 8388608.0 - 1.0) * 0.08 * std::exp(-30 * std::fmod(t, 0.125));
    // The shaker has opposite signs left and right and the pluck differs in level, so the channels
    // are not copies of each other.
    double l = 0.45 * pluck + pad + shaker;
    double r = 0.35 * pluck + pad - shaker;
    // The parts add up to at most about 1.13, so the factor 0.4 keeps samples below 0.46 and
    // nothing clips.
    pcm[2 * i] = float(0.4 * l);
    pcm[2 * i + 1] = float(0.4 * r);
  }
  return pcm;
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A one-second effect: a decaying noise burst, 16-bit mono PCM WAV.
std::vector<uint8_t> MakeEffectWav() {
  const int frames = kRate;
  std::vector<uint8_t> b;
  // Appends the low n bytes of v, lowest first, as WAV needs: put(44100, 4) gives 44 AC 00 00 in
  // hex.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 36 + 88200 = 88236 for a file of 88244 bytes.
  put(36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(frames * 2, 4);
  uint32_t noise = 12345;
  for (int i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    double v = (double(noise >> 8) / 8388608.0 - 1.0) * std::exp(-4.0 * i / kRate) * 0.3;
    // v stays within 0.3 of zero, so the sample fits 16 bits; the casts keep a negative sample's
    // two's complement bytes.
    put(uint16_t(int16_t(v * 32767)), 2);
  }
  return b;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Tests for exact zero, so even the faintest sample counts as the start of a song.
bool Sounding(const std::vector<float>& v) {
  return std::any_of(v.begin(), v.end(), [](float x) { return x != 0.0f; });
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path game =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "game";
  const std::vector<uint8_t> gameShot = ReadFile(game / "snd" / "shot2.wav"),
                             gameSong = ReadFile(game / "snd" / "Level13.ogg");
  char tmpl[] = "/tmp/tarnwick-bench-audio-XXXXXX";
  const std::filesystem::path root = mkdtemp(tmpl);
  std::filesystem::create_directory(root / "snd");
  std::vector<std::string> names = {"intro.ogg", "end.ogg", "menu4.ogg", "menu3.ogg"};
  for (int n = 2; n <= 13; ++n) names.push_back("Level" + std::to_string(n) + ".ogg");

  // The songs, made here with the encoder (a few at a time).
  auto t0 = Clock::now();
  std::vector<size_t> sizes(names.size());
  std::vector<std::thread> workers;
  const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < threads; ++w) {
    workers.emplace_back([&, w] {
      for (size_t i = w; i < names.size(); i += threads) {
        auto pcm = MakeMusic(int(i));
        auto ogg = EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, kRate, 0.4f);
        sizes[i] = ogg.size();
        WriteFile(root / "snd" / names[i], ogg);
      }
    });
  }
  for (auto& t : workers) t.join();
  size_t fileBytes = 0;
  for (size_t s : sizes) fileBytes += s;
  WriteFile(root / "snd" / "burst.wav", MakeEffectWav());
  const bool gameSounds = !gameShot.empty() && !gameSong.empty();
  if (gameSounds) {
    WriteFile(root / "snd" / "shot2.wav", gameShot);
    WriteFile(root / "snd" / "Level13.ogg", gameSong);
  }
  std::printf("made %zu songs of %d s (44.1 kHz stereo, quality 0.4): %.1f MB in %.1f s\n",
              names.size(), kSongSeconds, fileBytes / 1e6, Ms(Clock::now() - t0) / 1000);

  std::filesystem::current_path(root);
  SetPulledAudioDevice(true);

  // (1) Registering the songs as the game-flow driver does.
  {
    taudiere warm;  // first use of the libraries out of the way
    warm.LoadMusic("snd\\intro.ogg");
  }
  size_t heapBefore = HeapInUse();
  auto audio = std::make_unique<taudiere>();
  auto r0 = Clock::now();
  for (const auto& n : names) audio->LoadMusic("snd\\" + n);
  double registerMs = Ms(Clock::now() - r0);
  size_t heapAfter = HeapInUse();
  size_t registered = 0;
  for (const auto& s : audio->Songs) registered += s.Stream ? 1 : 0;
  std::printf(
      "(1) register %zu songs: %.2f ms in all (goal <= 50 ms); memory %.1f MB for %.1f MB "
      "of files = %.2fx (goal <= 1.2x)\n",
      registered, registerMs, (heapAfter - heapBefore) / 1e6, fileBytes / 1e6,
      double(heapAfter - heapBefore) / double(fileBytes));

  // (2) PlayMusic to the song's first mixed sample, for every song and for a restart.
  std::vector<double> starts;
  std::vector<float> buffer(512 * 2);
  for (int round = 0; round < 3; ++round) {
    for (const auto& n : names) {
      auto p0 = Clock::now();
      audio->PlayMusic("snd\\" + n, false, 1.0f, 1.0f);
      do audio->Device->mix(buffer.data(), 512);
      while (!Sounding(buffer));
      starts.push_back(Ms(Clock::now() - p0));
      for (int i = 0; i < 20; ++i) audio->Device->mix(buffer.data(), 512);  // play on a little
    }
  }
  std::sort(starts.begin(), starts.end());
  std::printf(
      "(2) PlayMusic to the first mixed sample: median %.3f ms, worst %.3f ms over %zu "
      "starts (goal <= 20 ms; add the device latency of (5) for the ear)\n",
      starts[starts.size() / 2], starts.back(), starts.size());

  // (3) The mixer: one song decoding and 32 overlapping effects, against its parts.
  int effect = audio->LoadEffect("snd\\burst.wav");
  auto run = [&](bool song, int effects, double seconds) {
    audio->StopMusic();
    if (song) audio->PlayMusic("snd\\Level5.ogg", false, 0.8f, 1.0f);
    const int buffers = int(seconds * kRate / 512);
    // A one-second effect started every 1/32 s keeps 32 plays sounding at once.
    const int every = effects ? std::max(1, int(kRate / 512.0 / effects)) : 0;
    for (int i = 0; i < effects; ++i) audio->PlayEffect(effect, 0.3f);
    auto m0 = Clock::now();
    for (int b = 0; b < buffers; ++b) {
      if (effects && b % every == 0) audio->PlayEffect(effect, 0.3f);
      audio->Device->mix(buffer.data(), 512);
    }
    double wall = Ms(Clock::now() - m0) / 1000;
    double audioSeconds = buffers * 512.0 / kRate;
    return audioSeconds / wall;
  };
  run(true, 32, 2);  // warm up
  const double seconds = 60;
  double both = run(true, 32, seconds);
  double songOnly = run(true, 0, seconds);
  double effectsOnly = run(false, 32, seconds);
  double idle = run(false, 0, seconds);
  std::printf(
      "(3) mixer, one song + 32 effects: %.0fx real time = %.3f %% of a core (goal >= "
      "200x)\n    parts: song alone %.0fx, 32 effects alone %.0fx, empty mixer %.0fx\n",
      both, 100.0 / both, songOnly, effectsOnly, idle);

  // (4) The mix bus's limiter against the clamp it replaced, side by side: the scene of (3), and
  // sustained fire at its loudest (32 submachine-gun shots, one every 256 frames, at full effect
  // volume over a song at full music volume, a burst every second), in turn, round by round.
  {
    const int shot = gameSounds ? audio->LoadEffect("snd\\shot2.wav") : effect;
    const char* song = gameSounds ? "snd\\Level13.ogg" : "snd\\Level5.ogg";
    struct Burst {
      double speed = 0;      // times real time
      size_t fullScale = 0;  // samples at full scale
      int lastOver = -1;     // the last frame over the threshold (the burst's end)
      int lastBelow = -1;    // the last frame the limiter turned down
      float lowest = 1.0f;
    };
    // Bursts mixed in buffers of 64 frames (the gain is read per buffer); with check, the first
    // burst's figures too; endless, a shot every 256 frames without a pause, so that the limiter
    // works on every frame.
    auto fire = [&](bool limiter, int bursts, bool check, bool endless = false) {
      SetMixLimiter(limiter);
      audio->StopMusic();
      audio->PlayMusic(song, false, 1.0f, 1.0f);
      Burst b;
      std::vector<float> out(64 * 2);
      const int second = 44100 / 64 * 64;
      auto m0 = Clock::now();
      for (int at = 0; at < bursts * second; at += 64) {
        const int in = at % second;
        if ((endless || in < 32 * 256) && in % 256 == 0) audio->PlayEffect(shot, 1.0f);
        audio->Device->mix(out.data(), 64);
        if (!check || at >= second) continue;
        for (int i = 0; i < 128; ++i) {
          b.fullScale += std::fabs(out[size_t(i)]) >= 1.0f;
          if (std::fabs(out[size_t(i)]) > audiere::kLimiterThreshold) b.lastOver = at + i / 2;
        }
        const float g = audio->Device->limiterGain();
        b.lowest = std::min(b.lowest, g);
        if (g < 1.0f) b.lastBelow = at + 64;
      }
      b.speed = bursts * second / 44100.0 / (Ms(Clock::now() - m0) / 1000);
      SetMixLimiter(true);
      return b;
    };
    const Burst clamped = fire(false, 1, true), limited = fire(true, 1, true);
    std::printf(
        "(4) limiter, 32 submachine-gun shots (%s) over %s, both at full volume:\n"
        "    samples at full scale: %zu clamped, %zu limited (goal 0); lowest gain %.3f (%.1f "
        "dB); gain back to 1.0 %.1f ms after the last frame over -1 dBFS (goal <= 50 ms)\n",
        gameSounds ? "the game's shot2.wav" : "no game folder: a noise burst",
        gameSounds ? "Level13.ogg" : "a made song", clamped.fullScale, limited.fullScale,
        limited.lowest, 20 * std::log10(limited.lowest),
        (limited.lastBelow - clamped.lastOver - audiere::kLimiterDelayFrames) / 44.1);
    std::vector<double> sceneOn, sceneOff, fireOn, fireOff, endlessOn, endlessOff;
    for (int round = 0; round < 7; ++round) {
      SetMixLimiter(false);
      sceneOff.push_back(run(true, 32, 20));
      SetMixLimiter(true);
      sceneOn.push_back(run(true, 32, 20));
      fireOff.push_back(fire(false, 20, false).speed);
      fireOn.push_back(fire(true, 20, false).speed);
      endlessOff.push_back(fire(false, 10, false, true).speed);
      endlessOn.push_back(fire(true, 10, false, true).speed);
    }
    const double sOn = bench::Median(sceneOn), sOff = bench::Median(sceneOff),
                 fOn = bench::Median(fireOn), fOff = bench::Median(fireOff),
                 eOn = bench::Median(endlessOn), eOff = bench::Median(endlessOff);
    // The limiter's share of the mixer's time, and what it adds to the clamp's.
    auto cost = [](double on, double off) {
      char b[64];
      std::snprintf(b, sizeof b, "%.1f %% (%+.1f %%)", 100 * (1 - on / off), 100 * (off / on - 1));
      return std::string(b);
    };
    std::printf(
        "    the limiter's share of the mixer's time (and what it adds to the clamp's), medians of "
        "7 rounds in turn (goal <= 10 %%):\n    scene of (3) %.0fx / %.0fx real time: %s; a burst "
        "a "
        "second %.0fx / %.0fx: %s; fire without a pause (limiting all along) %.0fx / %.0fx: %s\n",
        sOn, sOff, cost(sOn, sOff).c_str(), fOn, fOff, cost(fOn, fOff).c_str(), eOn, eOff,
        cost(eOn, eOff).c_str());
  }
  audio->StopMusic();
  audio->ReleaseAll();
  audio.reset();

  // (5) The output device as the game opens it.
  SetPulledAudioDevice(false);
  audiere::RefPtr<audiere::AudioDevice> device = AdrOpenDevice("directsound", "");
  if (device) {
    double bufferMs = 1000.0 * device->bufferFrames() / device->rate();
    std::printf(
        "(5) device: driver \"%s\", %d frames per buffer at %d Hz = %.1f ms per buffer; "
        "output latency about %.1f ms with the driver's second buffer and the limiter's "
        "look-ahead (goal <= 25 ms)\n",
        device->driverName().c_str(), device->bufferFrames(), device->rate(), bufferMs,
        2 * bufferMs + 1000.0 * audiere::kLimiterDelayFrames / device->rate());
  } else {
    std::printf("(5) no audio device could be opened\n");
  }
  device = nullptr;
  std::filesystem::current_path("/");
  std::filesystem::remove_all(root);
  return 0;
}
