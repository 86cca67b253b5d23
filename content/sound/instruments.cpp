/*
 * Turns a pitch, a hold time and a velocity into a buffer of mono samples by direct synthesis.
 * RenderNote picks one function per instrument; each sizes its buffer, sets up its oscillators,
 * filters and envelopes, then fills the buffer in one pass. Sustained voices lengthen with the
 * hold, while struck ones take no hold and ring for a time of their own. Oscillators, filters and
 * decays carry state from sample to sample, so they are stepped in order inside the loop.
 * Randomness comes from the caller's Rng, so a note depends on how many draws were made before it.
 */
#include "sound/instruments.h"

#include <algorithm>

namespace content::sound {

namespace {

// Negative times become 0 first, since converting a negative double to size_t is undefined. The
// result is rounded down.
size_t Samples(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate); }

// Attack-hold-release envelope with raised-cosine edges.
double Ahr(double t, double attack, double hold, double release) {
  // The attack is tested before the hold, so a hold shorter than the attack would drop from full
  // level into the middle of the release. Wind, Pad, Drone and Horn raise their hold to prevent
  // that.
  if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
  // The hold counts from the start of the note and includes the attack: with attack 0.04 and hold
  // 0.06, full level lasts from 0.04 to 0.06 s.
  if (t < hold) return 1.0;
  double r = (t - hold) / release;
  if (r >= 1.0) return 0.0;
  return 0.5 + 0.5 * std::cos(kPi * r);
}

// One model serves both blown instruments: a sine with a few harmonics plus filtered noise, with
// the flag choosing envelope times, filter settings and harmonic levels.
std::vector<float> Wind(double hz, double hold, double vel, Rng& rng, bool ocarina) {
  double attack = ocarina ? 0.04 : 0.07, release = ocarina ? 0.18 : 0.25;
  hold = std::max(hold, attack + 0.02);
  std::vector<float> out(Samples(hold + release));
  Biquad breath;
  breath.BandPass(hz * (ocarina ? 2.0 : 1.0), ocarina ? 3.0 : 1.6);
  Biquad air;
  air.HighPass(2500, 0.7);
  // The tone may start at a random phase without a click because Ahr starts from zero.
  double ph = rng.Unit(), vibPh = rng.Unit() * kTwoPi;
  double vibRate = 4.8 + rng.Unit() * 0.8;
  Decay chiffEnv(ocarina ? 0.03 : 0.05);
  DecayingSine vibrato(vibRate, 0.0, vibPh);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = Ahr(t, attack, hold, release);
    // The vibrato is absent for the first 0.25 s and reaches full depth at 0.65 s. At 0.45 s the
    // ramp is 0.2 / 0.4, so an ocarina has half its depth, 0.0015 of the pitch.
    double vibDepth = std::min(1.0, std::max(0.0, (t - 0.25) / 0.4)) * (ocarina ? 0.003 : 0.005);
    double f = hz * (1.0 + vibDepth * vibrato.Run());
    // The phase is accumulated because the frequency changes with each sample; sin(2 pi f t) with
    // a moving f would bend the pitch further and further as t grows.
    ph += f / kRate;
    ph -= std::floor(ph);
    double p = kTwoPi * ph;
    double s1 = std::sin(p), c1 = std::cos(p);
    // The triple-angle identity sin 3x = sin x (3 - 4 sin² x) gives the third harmonic without
    // another sine call; 2 * s1 * c1 below is the second.
    double s3 = s1 * (3 - 4 * s1 * s1);
    double tone = ocarina ? s1 + 0.06 * s3 : s1 + 0.18 * 2 * s1 * c1 + 0.07 * s3;
    double noise = rng.Signed();
    // The breath is strongest at the onset (the chiff) and stays as a faint hiss.
    double chiff = chiffEnv.Run();
    double b = breath.Run(noise) * (0.25 + 0.9 * chiff) + air.Run(noise) * 0.05 * chiff;
    out[i] = static_cast<float>(vel * env * (tone * 0.8 + b * (ocarina ? 0.5 : 0.9)));
  }
  return out;
}

std::vector<float> Marimba(double hz, double vel, Rng& rng) {
  // Higher bars ring for less time: 220 Hz gives 1.1 s, 880 Hz gives 0.275 s, and 110 Hz is cut
  // from 2.2 to 1.4 s. The buffer length follows from this.
  double decay = std::clamp(1.1 * 220.0 / hz, 0.25, 1.4);
  std::vector<float> out(Samples(decay * 3.5));
  const double ratios[3] = {1.0, 3.93, 9.2};
  // The upper partials are scaled by velocity here and again with the whole note, so a harder
  // stroke is brighter as well as louder.
  const double amps[3] = {1.0, 0.35 * vel, 0.12 * vel};
  const double decays[3] = {decay, decay * 0.28, decay * 0.1};
  std::vector<DecayingSine> partials;
  std::vector<double> gains;
  for (int k = 0; k < 3; ++k) {
    // Keeps partials well below half the sample rate, where they would alias. At 2000 Hz the third
    // would be 18400 Hz and is skipped; its gain is skipped with it, so the two vectors stay in
    // step.
    if (hz * ratios[k] > 16000) continue;
    partials.emplace_back(hz * ratios[k], decays[k]);
    gains.push_back(amps[k]);
  }
  Biquad knock;
  knock.BandPass(hz * 2.5, 1.2);
  Decay knockEnv(0.006);
  const size_t knockLen = Samples(0.05);
  for (size_t i = 0; i < out.size(); ++i) {
    double v = 0;
    for (size_t k = 0; k < partials.size(); ++k) v += gains[k] * partials[k].Run();
    if (i < knockLen) v += knock.Run(rng.Signed()) * 0.6 * knockEnv.Run();
    double onset = std::min(1.0, static_cast<double>(i) / (0.0015 * kRate));
    out[i] = static_cast<float>(vel * v * onset * 0.7);
  }
  return out;
}

std::vector<float> LogDrum(double hz, double vel, Rng& rng) {
  std::vector<float> out(Samples(0.7));
  double ph1 = 0;
  DecayingSine overtone(hz * 2.76, 0.05);
  Decay body(0.16), click(0.004);
  Biquad knock;
  knock.BandPass(hz * 4, 2.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch starts 8% high and settles with a 20 ms time constant: a 330 Hz drum begins near
    // 356 Hz.
    double f = hz * (1.0 + 0.08 * std::exp(-t / 0.02));
    ph1 += f / kRate;
    double v = std::sin(kTwoPi * ph1) * body.Run() + 0.3 * overtone.Run() +
               (i < 2000 ? knock.Run(rng.Signed()) * 0.5 * click.Run() : 0.0);
    out[i] = static_cast<float>(vel * v * std::min(1.0, t / 0.001) * 0.8);
  }
  return out;
}

// A line of noise one period long is read round and round; each pass averages neighbouring
// samples, which dulls and fades the tone as a string does.
std::vector<float> Pluck(double hz, double hold, double vel, Rng& rng) {
  double ring = std::clamp(hold + 1.2, 0.6, 3.0);
  std::vector<float> out(Samples(ring));
  // The loop delays by the line's length, less half a sample for the two-point average,
  // plus the all-pass's fraction; the fraction is kept in [0.1, 1.1) for a steady tuning.
  const double want = kRate / hz;
  // At 440 Hz the period is 100.23 samples, so the line holds 100 and frac is 0.73. The minimum of
  // 2 keeps the two averaged samples distinct.
  const size_t period = std::max<size_t>(2, static_cast<size_t>(want + 0.4));
  const double frac = want + 0.5 - static_cast<double>(period);
  std::vector<double> line(period);
  // A pick excitation: noise, softened for quieter notes.
  OnePole soft;
  soft.Set(2000 + 6000 * vel);
  for (auto& x : line) x = soft.Run(rng.Signed());
  // A sample passes the loop hz times a second, so this loss alone brings it to a thousandth after
  // the clamped time: 3.5 s at 220 Hz, 1.75 s at 440 Hz.
  double brightness = 0.5,
         loss = std::pow(0.001, 1.0 / (hz * std::clamp(3.5 * 220 / hz, 0.8, 4.0)));
  size_t pos = 0;
  double prev = 0, ap = 0;
  double c = (1 - frac) / (1 + frac);  // all-pass for the fractional period
  double damping = 1.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    size_t next = (pos + 1) % line.size();
    double cur = line[pos];
    double avg = brightness * cur + (1 - brightness) * line[next];
    // First-order all-pass: prev is its last input and ap its last output, so both are updated
    // only after y is computed.
    double y = c * (avg - ap) + prev;
    prev = avg;
    ap = y;
    // From 50 ms after the hold, damping falls to 0 over 0.25 s. The loop gain then nears half per
    // pass, which silences the string within a few periods.
    if (t > hold + 0.05) damping = std::max(0.0, damping - 1.0 / (0.25 * kRate));
    line[pos] = y * loss * (0.5 + 0.5 * damping);
    pos = next;
    double fadeIn = std::min(1.0, t / 0.0008);
    // A straight fade over the last 2000 samples, so a string still ringing does not stop with a
    // click. Adding to i avoids an unsigned size - 2000.
    double tail = i + 2000 > out.size() ? static_cast<double>(out.size() - i) / 2000 : 1.0;
    out[i] = static_cast<float>(vel * cur * fadeIn * tail * 0.8);
  }
  return out;
}

std::vector<float> Pad(double hz, double hold, double vel, Rng& rng) {
  double attack = 0.35, release = 0.9;
  hold = std::max(hold, attack);
  std::vector<float> out(Samples(hold + release));
  Saw saws[3];
  const double detune[3] = {-0.006, 0.0, 0.0065};
  for (auto& s : saws) s.phase = rng.Unit();
  Biquad lp;
  double lfo = rng.Unit() * kTwoPi;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The cutoff moves slowly, so coefficients are refreshed once in 32 samples; i = 0 qualifies,
    // which sets the filter before its first use. At 220 Hz the centre climbs from 330 to 880 Hz
    // over 0.7 s.
    if (i % 32 == 0) {
      double open = std::min(1.0, t / (attack * 2));
      lp.LowPass(hz * (1.5 + 2.5 * open) + 300 * std::sin(lfo + t * 0.7), 0.8);
    }
    double v = 0;
    for (int k = 0; k < 3; ++k) v += saws[k].Run(hz * (1 + detune[k]));
    out[i] = static_cast<float>(vel * Ahr(t, attack, hold, release) * lp.Run(v) * 0.25);
  }
  return out;
}

std::vector<float> Bass(double hz, double hold, double vel, Rng&) {
  double release = 0.12;
  std::vector<float> out(Samples(hold + release));
  DecayingSine osc(hz, 0.0);
  Decay fall(0.08);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Sine and cosine are read before Run moves the oscillator on; both upper harmonics are
    // derived from this one pair and so stay locked to the fundamental.
    double s1 = osc.s, c1 = osc.c;
    osc.Run();
    double s2 = 2 * s1 * c1, s3 = s1 * (3 - 4 * s1 * s1);
    double bright = 0.45 * fall.Run() + 0.12;
    double v = s1 + bright * s2 + bright * 0.4 * s3;
    double env = Ahr(t, 0.006, hold, release) * (0.75 + 0.25 * std::exp(-t / 0.2));
    out[i] = static_cast<float>(vel * env * v * 0.7);
  }
  return out;
}

std::vector<float> Drone(double hz, double hold, double vel, Rng& rng) {
  double attack = 1.5, release = 2.0;
  hold = std::max(hold, attack);
  std::vector<float> out(Samples(hold + release));
  Saw a, b;
  a.phase = rng.Unit();
  b.phase = rng.Unit();
  Biquad lp;
  lp.LowPass(hz * 3.0, 0.7);
  double breathe = rng.Unit() * kTwoPi;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The saws differ by 0.4%, so they beat slowly: about 0.44 times a second at 110 Hz. The plain
    // sine keeps the fundamental steady beneath them.
    double v = lp.Run(a.Run(hz) + b.Run(hz * 1.004)) * 0.5 + 0.5 * std::sin(kTwoPi * hz * t);
    double swell = 0.8 + 0.2 * std::sin(breathe + kTwoPi * 0.11 * t);
    out[i] = static_cast<float>(vel * Ahr(t, attack, hold, release) * swell * v * 0.5);
  }
  return out;
}

std::vector<float> Bell(double hz, double vel, Rng&) {
  std::vector<float> out(Samples(2.5));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The modulation index decays faster than the tone, so the bell starts rich in sidebands and
    // ends close to a pure sine.
    double index = 2.2 * std::exp(-t / 0.5);
    double m = std::sin(kTwoPi * hz * 3.5 * t);
    double v = std::sin(kTwoPi * hz * t + index * m) * std::exp(-t / 0.8) +
               0.25 * std::sin(kTwoPi * hz * 2.76 * t) * std::exp(-t / 0.3);
    out[i] = static_cast<float>(vel * v * std::min(1.0, t / 0.001) * 0.5);
  }
  return out;
}

std::vector<float> Horn(double hz, double hold, double vel, Rng& rng) {
  double attack = 0.05, release = 0.2;
  hold = std::max(hold, attack);
  std::vector<float> out(Samples(hold + release));
  Saw a, b;
  a.phase = rng.Unit();
  b.phase = rng.Unit();
  Biquad lp;
  DecayingSine vibrato(5.2, 0.0, rng.Unit() * kTwoPi);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    if (i % 16 == 0) {
      // Velocity sets how far the filter opens: once the early peak has passed, the cutoff settles
      // near 3.8 times hz at velocity 1 but 2.4 times at 0.5.
      double open = std::min(1.0, t / 0.08) * (0.7 + 0.3 * std::exp(-t / 0.3));
      lp.LowPass(hz * (1.0 + 4.0 * open * vel), 1.1);
    }
    double vib = 1.0 + 0.003 * std::min(1.0, t / 0.5) * vibrato.Run();
    double v = lp.Run(a.Run(hz * vib) + 0.6 * b.Run(hz * vib * 1.003));
    out[i] = static_cast<float>(vel * Ahr(t, attack, hold, release) * v * 0.4);
  }
  return out;
}

std::vector<float> FrameDrum(double hz, double vel, Rng& rng) {
  std::vector<float> out(Samples(0.6));
  double ph = 0;
  Biquad skin;
  skin.BandPass(900, 0.9);
  Decay sweep(0.025), body(0.2), slap(0.02);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = hz * (1.0 + 0.6 * sweep.Run());
    ph += f / kRate;
    double v = std::sin(kTwoPi * ph) * body.Run() + skin.Run(rng.Signed()) * 0.5 * slap.Run();
    out[i] = static_cast<float>(vel * v * std::min(1.0, t / 0.0008));
  }
  return out;
}

std::vector<float> Shaker(double hz, double vel, Rng& rng) {
  std::vector<float> out(Samples(0.09));
  Biquad hp;
  hp.HighPass(hz, 0.7);
  Biquad bp;
  bp.BandPass(hz * 1.6, 1.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.012) * std::exp(-t / 0.022);
    // One noise sample feeds both filters; hz sets their frequencies, as there is no pitched
    // oscillator here.
    double n = rng.Signed();
    out[i] = static_cast<float>(vel * env * (hp.Run(n) * 0.5 + bp.Run(n) * 0.6));
  }
  return out;
}

std::vector<float> Rattle(double hz, double vel, Rng& rng) {
  std::vector<float> out(Samples(0.16));
  Biquad bp;
  bp.BandPass(hz, 2.5);
  // A handful of seed grains hitting the shell one after the other.
  std::vector<double> grains;
  double at = 0;
  for (int k = 0; k < 7; ++k) {
    grains.push_back(at);
    // Gaps run from 6 to 20 ms, so the seventh grain starts by 120 ms at the latest and still
    // sounds inside the 160 ms buffer.
    at += 0.006 + rng.Unit() * 0.014;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate, e = 0;
    for (size_t k = 0; k < grains.size(); ++k) {
      double d = t - grains[k];
      // Each grain is a tenth weaker than the first: the seventh has weight 0.4. Grains that
      // overlap add up.
      if (d >= 0) e += std::exp(-d / 0.004) * (1.0 - 0.1 * k);
    }
    double fade = std::min(1.0, (0.16 - t) / 0.02);
    out[i] = static_cast<float>(vel * bp.Run(rng.Signed()) * e * fade * 0.9);
  }
  return out;
}

std::vector<float> Clap(double hz, double vel, Rng& rng) {
  std::vector<float> out(Samples(0.12));
  Biquad bp;
  bp.BandPass(hz, 6.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = std::sin(kTwoPi * hz * t) * std::exp(-t / 0.025) +
               bp.Run(rng.Signed()) * 2.0 * std::exp(-t / 0.008);
    out[i] = static_cast<float>(vel * v * std::min(1.0, t / 0.0005) * 0.6);
  }
  return out;
}

}  // namespace

// Velocity scales the result but is not clamped. Instruments without a hold parameter ignore the
// hold passed here.
std::vector<float> RenderNote(Inst inst, double hz, double hold, double vel, Rng& rng) {
  switch (inst) {
    case Inst::PanFlute:
      return Wind(hz, hold, vel, rng, false);
    case Inst::Ocarina:
      return Wind(hz, hold, vel, rng, true);
    case Inst::Marimba:
      return Marimba(hz, vel, rng);
    case Inst::LogDrum:
      return LogDrum(hz, vel, rng);
    case Inst::Pluck:
      return Pluck(hz, hold, vel, rng);
    case Inst::Pad:
      return Pad(hz, hold, vel, rng);
    case Inst::Bass:
      return Bass(hz, hold, vel, rng);
    case Inst::Drone:
      return Drone(hz, hold, vel, rng);
    case Inst::Bell:
      return Bell(hz, vel, rng);
    case Inst::Horn:
      return Horn(hz, hold, vel, rng);
    case Inst::FrameDrum:
      return FrameDrum(hz, vel, rng);
    case Inst::Shaker:
      return Shaker(hz, vel, rng);
    case Inst::Rattle:
      return Rattle(hz, vel, rng);
    case Inst::Clap:
      return Clap(hz, vel, rng);
  }
  // Reached only by a value outside the enum; the empty note then adds nothing to a mix.
  return {};
}

}  // namespace content::sound
