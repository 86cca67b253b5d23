// The generated songs and effects: lengths, levels, the loop seam, the conveyor's
// repeat, and that equal input gives equal bytes.
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sound/dsp.h"
#include "sound/instruments.h"

namespace snd = content::sound;

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<uint8_t> bytes(std::filesystem::exists(p) ? std::filesystem::file_size(p) : 0);
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

snd::Decoded StereoLoop(double hz, size_t frames, double amp) {
  snd::Decoded d;
  d.rate = snd::kRate;
  d.channels = 2;
  for (size_t i = 0; i < frames; ++i) {
    float v = static_cast<float>(amp * std::sin(snd::kTwoPi * hz * i / snd::kRate));
    d.samples.push_back(v);
    d.samples.push_back(v);
  }
  return d;
}

}  // namespace

TEST(SoundEffects, EveryEffectFitsItsPlaceAndSurvivesTheWavRoundTrip) {
  ASSERT_EQ(snd::EffectFiles().size(), 25u);
  for (const auto& file : snd::EffectFiles()) {
    SCOPED_TRACE(file);
    std::vector<float> fx = snd::RenderEffect(file);
    snd::Decoded d = snd::DecodeWav(snd::WavBytes(fx));
    ASSERT_EQ(d.Frames(), fx.size());
    EXPECT_EQ(snd::CheckEffect(file, d), "");
    EXPECT_NEAR(20 * std::log10(snd::PeakOf(d)), -3.0, 0.1);
  }
}

TEST(SoundEffects, GunsAreToldApartByLength) {
  double pistol = snd::RenderEffect("shot.wav").size(), smg = snd::RenderEffect("shot2.wav").size(),
         rifle = snd::RenderEffect("shot3.wav").size();
  EXPECT_LT(pistol, smg);
  EXPECT_LT(smg, rifle);
}

TEST(SoundEffects, ConveyorHumRepeatsEverySecondFrameWithoutAClick) {
  std::vector<float> belt = snd::RenderEffect("belt.wav");
  ASSERT_LE(belt.size(), static_cast<size_t>(0.055 * snd::kRate));
  // The world tick plays it on every second frame of 35 per second.
  const size_t period = snd::kRate * 2 / 35;
  std::vector<float> run(period * 12 + belt.size(), 0.0f);
  for (size_t k = 0; k < 12; ++k)
    for (size_t i = 0; i < belt.size(); ++i) run[k * period + i] += belt[i];
  double ownStep = 0, runStep = 0;
  for (size_t i = 1; i < belt.size(); ++i)
    ownStep = std::max(ownStep, static_cast<double>(std::fabs(belt[i] - belt[i - 1])));
  for (size_t i = 1; i < run.size(); ++i)
    runStep = std::max(runStep, static_cast<double>(std::fabs(run[i] - run[i - 1])));
  EXPECT_LE(runStep, ownStep * 1.05);
  // Soft edges: the first and last millisecond stay far below the peak.
  const size_t ms = snd::kRate / 1000;
  for (size_t i = 0; i < ms; ++i) {
    EXPECT_LT(std::fabs(belt[i]), 0.05);
    EXPECT_LT(std::fabs(belt[belt.size() - 1 - i]), 0.05);
  }
}

TEST(SoundEffects, SameNameGivesSameBytes) {
  EXPECT_EQ(snd::WavBytes(snd::RenderEffect("argh1.wav")),
            snd::WavBytes(snd::RenderEffect("argh1.wav")));
  EXPECT_NE(snd::RenderEffect("shell1.wav"), snd::RenderEffect("shell2.wav"));
}

TEST(SoundEffects, UnknownNamesAreRefused) {
  EXPECT_THROW(snd::RenderEffect("nothing.wav"), std::invalid_argument);
  EXPECT_THROW(snd::RenderSong("Level1.ogg"), std::invalid_argument);
}

TEST(SoundFiles, BrokenWavAndOggDecodeToNothing) {
  std::vector<uint8_t> wav = snd::WavBytes(std::vector<float>(100, 0.25f));
  std::vector<uint8_t> cut(wav.begin(), wav.begin() + 60);  // data chunk claims more
  EXPECT_EQ(snd::DecodeWav(cut).channels, 0);
  EXPECT_EQ(snd::DecodeWav({'R', 'I', 'F', 'F'}).channels, 0);
  EXPECT_EQ(snd::DecodeOgg({1, 2, 3, 4, 5}).channels, 0);
  EXPECT_EQ(snd::DecodeOgg(cut).channels, 0);
}

TEST(SoundFiles, OggIsByteForByteRepeatableWithItsFixedSerial) {
  snd::Decoded loop = StereoLoop(441.0, snd::kRate / 2, 0.5);  // whole cycles
  std::vector<uint8_t> a = snd::OggBytes(loop.samples, 0x1234abcd);
  std::vector<uint8_t> b = snd::OggBytes(loop.samples, 0x1234abcd);
  EXPECT_EQ(a, b);
  ASSERT_GT(a.size(), 18u);
  uint32_t serial = a[14] | (a[15] << 8) | (a[16] << 16) | (static_cast<uint32_t>(a[17]) << 24);
  EXPECT_EQ(serial, 0x1234abcdu);
  snd::Decoded d = snd::DecodeOgg(a);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.rate, snd::kRate);
  EXPECT_EQ(d.Frames(), loop.Frames());
}

TEST(SoundFiles, SeamMeasureTellsAJoinFromACut) {
  struct Case {
    double hz;
    bool continuous;
  } cases[] = {{441.0, true}, {100.0, true}, {437.3, false}, {97.1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    snd::Seam s = snd::SeamOf(StereoLoop(c.hz, snd::kRate, 0.5));
    EXPECT_EQ(s.jump <= s.normalStep, c.continuous) << s.jump << " vs " << s.normalStep;
  }
}

TEST(SoundMixing, LoopLimiterHoldsTheCeilingAndJoinsItsEnds) {
  std::vector<float> l(snd::kRate, 0.3f), r(snd::kRate, 0.3f);
  for (size_t i = 0; i < l.size(); ++i)
    l[i] = r[i] = static_cast<float>(0.5 * std::sin(snd::kTwoPi * 441.0 * i / snd::kRate));
  // A loud burst right at the end: its release must carry over into the start.
  for (size_t i = l.size() - 300; i < l.size(); ++i) l[i] *= 4.0f;
  double ceiling = snd::DbGain(-1.3);
  std::vector<float> l0 = l;
  snd::LoopLimiter(l, r, ceiling);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_LE(std::fabs(l[i]), ceiling + 1e-6) << i;
  // The gain at the start continues the gain at the end.
  double gainEnd =
      r[r.size() - 1] / (0.5 * std::sin(snd::kTwoPi * 441.0 * (r.size() - 1) / snd::kRate));
  double gainStart = r[25] / (0.5 * std::sin(snd::kTwoPi * 441.0 * 25 / snd::kRate));
  EXPECT_LT(gainStart, 0.9);
  EXPECT_NEAR(gainStart, gainEnd, 0.05);
}

// The files the build generated: every song decodes, is 60-150 s long, is not clipped,
// sits at the common loudness and loops without a jump; every effect passes its check.
TEST(GeneratedSounds, EveryFileOfSndPassesItsChecks) {
  const char* dir = std::getenv("TARNWICK_GAME_DIR");
  std::filesystem::path snddir = std::filesystem::path(dir ? dir : "") / "snd";
  if (!dir || !std::filesystem::exists(snddir / "intro.ogg"))
    GTEST_SKIP() << "no generated data at " << snddir;
  uintmax_t songBytes = 0;
  for (const auto& file : snd::SongFiles()) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes = ReadAll(snddir / file);
    songBytes += bytes.size();
    snd::Decoded d = snd::DecodeOgg(bytes);
    ASSERT_EQ(d.channels, 2);
    EXPECT_EQ(snd::CheckSong(file, d), "");
  }
  EXPECT_LE(songBytes, 40u * 1024 * 1024);
  for (const auto& file : snd::EffectFiles()) {
    SCOPED_TRACE(file);
    snd::Decoded d = snd::DecodeWav(ReadAll(snddir / file));
    ASSERT_EQ(d.channels, 1);
    EXPECT_EQ(snd::CheckEffect(file, d), "");
  }
}

TEST(SoundFiles, SongCheckCatchesEachFault) {
  // A loop of whole cycles at music-like loudness, with a sparse louder click per second
  // so its peak sits well above its average, as in a song.
  auto song = [](double seconds, double hz, double amp) {
    snd::Decoded d = StereoLoop(hz, static_cast<size_t>(seconds * snd::kRate), amp);
    for (size_t i = snd::kRate; i < d.samples.size(); i += 2 * snd::kRate)
      d.samples[i] = d.samples[i + 1] = 0.8f;
    return d;
  };
  struct Case {
    const char* fault;
    snd::Decoded d;
    const char* expect;  // part of the message, or empty for a good song
  };
  snd::Decoded clipped = song(61, 441, 0.24);
  clipped.samples[1000] = 1.0f;
  Case cases[] = {
      {"none", song(61, 441, 0.24), ""},
      {"too short", song(50, 441, 0.24), "not 60 to 150 s"},
      {"clipped", clipped, "clips"},
      {"too quiet", song(61, 441, 0.02), "loudness"},
      {"cut mid-cycle", song(61, 437.3, 0.24), "loop seam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string why = snd::CheckSong("test.ogg", c.d);
    if (*c.expect)
      EXPECT_NE(why.find(c.expect), std::string::npos) << why;
    else
      EXPECT_EQ(why, "");
  }
}

// Every pitched instrument sounds the note it is asked for (within a few cents), so the
// parts of a song agree with one another.
TEST(SoundInstruments, PitchedInstrumentsPlayInTune) {
  using snd::Inst;
  // (The marimba's strong 3.93 partial is inharmonic by design, so a period measure does
  // not apply to it.)
  const Inst pitched[] = {Inst::PanFlute, Inst::Ocarina, Inst::Pluck,
                          Inst::Bass,     Inst::Pad,     Inst::Horn};
  for (Inst inst : pitched) {
    for (double hz : {196.0, 440.0, 659.3}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(inst) << " at " << hz << " Hz");
      snd::Rng rng(7);
      std::vector<float> v = snd::RenderNote(inst, hz, 0.6, 0.8, rng);
      const size_t from = snd::kRate / 10, span = 8192;
      ASSERT_GT(v.size(), from + span + snd::kRate / 100);
      auto corr = [&](int lag) {
        double acc = 0;
        for (size_t i = from; i < from + span; ++i) acc += v[i] * v[i + lag];
        return acc;
      };
      int expect = static_cast<int>(snd::kRate / hz + 0.5), best = expect;
      for (int lag = expect * 95 / 100; lag <= expect * 105 / 100 + 1; ++lag)
        if (corr(lag) > corr(best)) best = lag;
      // Parabolic interpolation between the neighbouring lags.
      double a = corr(best - 1), b = corr(best), c = corr(best + 1);
      double lag = best + 0.5 * (a - c) / (a - 2 * b + c);
      double cents = 1200 * std::log2(snd::kRate / lag / hz);
      EXPECT_LT(std::fabs(cents), 8.0);
    }
  }
}
