/*
 * Implements the random generator, filters, sawtooth, reverb and loop limiter. The generator,
 * filters and oscillator carry state from one call to the next, so their output depends on call
 * order. The reverb and limiter instead rewrite whole buffers in place, building their working
 * state afresh on each call.
 */
#include "sound/dsp.h"

#include <algorithm>
#include <deque>

namespace content::sound {

uint64_t NameHash(const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

Rng::Rng(const std::string& name) : state_(NameHash(name)) {}

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Divides through by a0 because Biquad::Run has no a0 term. The sample history is left alone, so a
// filter can be retuned while it runs.
static void Normalise(Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
}

void Biquad::LowPass(double hz, double q) {
  // Keeps the frequency between 10 Hz and 19845 Hz, below half the sample rate, where the design
  // would break down. q must be above zero because alpha divides by it.
  hz = std::clamp(hz, 10.0, kRate * 0.45);
  double w = kTwoPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Normalise(*this, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double hz, double q) {
  hz = std::clamp(hz, 10.0, kRate * 0.45);
  double w = kTwoPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Normalise(*this, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q) {
  hz = std::clamp(hz, 10.0, kRate * 0.45);
  double w = kTwoPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Normalise(*this, alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Saw::Run(double hz) {
  double dt = hz / kRate;
  double v = 2.0 * phase - 1.0;
  // polyBLEP smooths the reset so the saw does not alias into hiss.
  if (phase < dt) {
    // At phase 0 the raw value -1 is corrected to 0, and the correction fades out by phase dt. The
    // other branch mirrors this just before the wrap.
    double t = phase / dt;
    v -= t + t - t * t - 1.0;
  } else if (phase > 1.0 - dt) {
    double t = (phase - 1.0) / dt;
    v -= t * t + t + t + 1.0;
  }
  phase += dt;
  if (phase >= 1.0) phase -= 1.0;
  return v;
}

namespace {

struct Comb {
  std::vector<float> buf;
  size_t pos = 0;
  float store = 0;
  explicit Comb(size_t n) : buf(n, 0.0f) {}
  float Run(float in, float feedback, float damp) {
    float out = buf[pos];
    // The low-pass sits inside the feedback path, so each trip round the delay loses more treble.
    // feedback must stay below 1 or the echoes grow.
    store = out * (1 - damp) + store * damp;
    buf[pos] = in + store * feedback;
    if (++pos == buf.size()) pos = 0;
    return out;
  }
};

struct AllPass {
  std::vector<float> buf;
  size_t pos = 0;
  explicit AllPass(size_t n) : buf(n, 0.0f) {}
  float Run(float in) {
    float b = buf[pos];
    float out = b - in;
    buf[pos] = in + b * 0.5f;
    if (++pos == buf.size()) pos = 0;
    return out;
  }
};

// The combs run in parallel and are summed, then the all-passes run in series. The result replaces
// the dry signal, and the tail is cut at the buffer's end.
void ReverbChannel(std::vector<float>& s, int spread, double room, double damp) {
  static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int kAllPasses[4] = {556, 441, 341, 225};
  std::vector<Comb> combs;
  std::vector<AllPass> passes;
  for (int n : kCombs) combs.emplace_back(n + spread);
  for (int n : kAllPasses) passes.emplace_back(n + spread);
  float fb = static_cast<float>(room), dm = static_cast<float>(damp);
  for (float& x : s) {
    // Eight combs add up and each boosts steady input by 1 / (1 - room), so the input is scaled
    // down first: at room 0.84 the overall steady gain is 0.75.
    float in = x * 0.015f;
    float acc = 0;
    for (auto& c : combs) acc += c.Run(in, fb, dm);
    for (auto& a : passes) acc = a.Run(acc);
    x = acc;
  }
}

}  // namespace

void Reverb(std::vector<float>& left, std::vector<float>& right, double room, double damp) {
  ReverbChannel(left, 0, room, damp);
  ReverbChannel(right, 23, room, damp);
}

// Works out the gain each sample needs, spreads it over its neighbours, adds a slow release and
// smooths the result. Both channels share one gain, which keeps the stereo image still; they must
// be equally long.
double LoopLimiter(std::vector<float>& left, std::vector<float>& right, double ceiling) {
  const size_t n = left.size();
  if (n == 0) return 1.0;
  const int look = kRate * 3 / 1000;  // 3 ms each side
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) {
    double p = std::max(std::fabs(left[i]), std::fabs(right[i]));
    need[i] = p > ceiling ? static_cast<float>(ceiling / p) : 1.0f;
  }
  // Sliding minimum over [i - look, i + look], taken around the loop.
  std::vector<float> low(n);
  std::deque<long> q;
  // The double modulo maps negative positions onto the loop too: with n = 100, -1 reads sample 99.
  auto at = [&](long j) { return need[static_cast<size_t>(((j % (long)n) + (long)n) % (long)n)]; };
  for (long j = -2L * look; j < (long)n + look; ++j) {
    while (!q.empty() && at(q.back()) >= at(j)) q.pop_back();
    // The queue's values rise from front to back, so its front is the window's minimum; each
    // position enters once, which keeps the cost linear.
    q.push_back(j);
    long centre = j - look;
    while (q.front() < centre - look) q.pop_front();
    if (centre >= 0 && centre < (long)n) low[centre] = at(q.front());
  }
  // Release back towards unity over about 120 ms; two passes round the loop so the
  // state at the start is the state the end leaves.
  const double rel = 1.0 - std::exp(-1.0 / (0.12 * kRate));
  double g = 1.0;
  std::vector<float> gain(n);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      // The gain drops at once to whatever is needed but climbs back gradually.
      g = std::min<double>(low[i], g + (1.0 - g) * rel);
      gain[i] = static_cast<float>(g);
    }
  }
  // A box average no wider than the minimum's window keeps the gain below what each
  // sample needs while smoothing the attack.
  const int box = look;
  double sum = 0;
  for (int k = -box / 2; k < box - box / 2; ++k) sum += gain[((k % (long)n) + n) % n];
  double deepest = 1.0;
  std::vector<float> smooth(n);
  for (size_t i = 0; i < n; ++i) {
    smooth[i] = static_cast<float>(sum / box);
    // The window runs from i - 66 to i + 65 for a box of 132, so moving on adds i + 66 and drops i
    // - 66.
    long add = (long)i + box - box / 2, sub = (long)i - box / 2;
    sum += gain[add % n] - gain[((sub % (long)n) + n) % n];
  }
  for (size_t i = 0; i < n; ++i) {
    left[i] *= smooth[i];
    right[i] *= smooth[i];
    deepest = std::min<double>(deepest, smooth[i]);
  }
  return deepest;
}

// Lengths beyond the buffer are cut to fit, and a zero length skips its loop and the division. The
// outermost samples become exactly 0; where the fades overlap, both gains apply.
void FadeEdges(std::vector<float>& s, int n, int m) {
  int len = static_cast<int>(s.size());
  n = std::min(n, len);
  m = std::min(m, len);
  for (int i = 0; i < n; ++i) s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
  for (int i = 0; i < m; ++i)
    s[len - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / m));
}

}  // namespace content::sound
