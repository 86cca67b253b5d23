#pragma once
// Small signal-processing pieces shared by the music and the effects: a seeded random
// generator, filters, oscillators helpers, the stereo reverb and the loop-aware limiter.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace content::sound {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// The loudness every song is brought to (dB RMS over both channels).
constexpr double kSongRmsDb = -15.5;

// Our own generator (splitmix64), seeded per asset from its name so that changing one
// asset never moves the random choices of another.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  explicit Rng(const std::string& name);
  uint64_t Next();
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [-1, 1).
  double Signed() { return Unit() * 2.0 - 1.0; }
  // Uniform integer in [0, n).
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(double p) { return Unit() < p; }

 private:
  uint64_t state_;
};

uint64_t NameHash(const std::string& name);

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbGain(double db) { return std::pow(10.0, db / 20.0); }

// Biquad in direct form I with the usual audio-cookbook designs.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void LowPass(double hz, double q);
  void HighPass(double hz, double q);
  void BandPass(double hz, double q);  // 0 dB peak gain
  double Run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// One-pole low-pass; cheap smoothing and gentle tone shaping.
struct OnePole {
  double a = 0, y = 0;
  void Set(double hz) { a = 1.0 - std::exp(-kTwoPi * hz / kRate); }
  double Run(double x) { return y += a * (x - y); }
};

// An exponentially decaying sine by rotation: one multiply-add per sample instead of a
// sine and an exponential. `decay` is the time constant in seconds (0 = no decay).
struct DecayingSine {
  double c, s, cw, sw, g;
  DecayingSine(double hz, double decay, double phase = 0.0)
      : c(std::cos(phase)),
        s(std::sin(phase)),
        cw(std::cos(kTwoPi * hz / kRate)),
        sw(std::sin(kTwoPi * hz / kRate)),
        g(decay > 0 ? std::exp(-1.0 / (decay * kRate)) : 1.0) {}
  double Run() {
    double out = s;
    double nc = c * cw - s * sw, ns = s * cw + c * sw;
    c = nc * g;
    s = ns * g;
    return out;
  }
};

// An exponential fall from 1 with time constant `decay` seconds, sample by sample.
struct Decay {
  double v = 1.0, g;
  explicit Decay(double decay) : g(std::exp(-1.0 / (decay * kRate))) {}
  double Run() {
    double out = v;
    v *= g;
    return out;
  }
};

// A band-limited sawtooth (polyBLEP) for the pad and the horn.
struct Saw {
  double phase = 0;
  double Run(double hz);
};

// Stereo reverb after Schroeder and Moorer: eight damped combs and four all-passes per
// channel, the right channel's delays spread a little for width. Processes in place.
void Reverb(std::vector<float>& left, std::vector<float>& right, double room, double damp);

// Peak limiter that treats the buffers as one loop: its gain at the end continues into
// the start, so a looping song gets no step in level at the seam. Ceiling is linear.
// Returns the deepest gain reduction it applied (1 = none).
double LoopLimiter(std::vector<float>& left, std::vector<float>& right, double ceiling);

// Raised-cosine fade in over the first n samples and out over the last m samples.
void FadeEdges(std::vector<float>& s, int n, int m);

}  // namespace content::sound
