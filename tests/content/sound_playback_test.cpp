// Every generated song and effect plays through the game's own sound object, as the game
// registers and plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/quillonsfx.h"
#include "sound/sound.h"

namespace {

float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

class GeneratedPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("TARNWICK_GAME_DIR");
    if (!dir || !std::filesystem::is_directory(std::string(dir) + "/snd"))
      GTEST_SKIP() << "no generated data";
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // the game opens snd\ from its own folder
    SetPulledAudioDevice(true);
  }
  void TearDown() override {
    if (old.empty()) return;
    SetPulledAudioDevice(false);
    std::filesystem::current_path(old);
  }
  std::filesystem::path old;
};

TEST_F(GeneratedPlayback, EverySongRegistersAndPlaysFromItsStart) {
  taudiere audio;
  ASSERT_TRUE(audio.Device);
  for (const auto& file : content::sound::SongFiles()) audio.LoadMusic("snd\\" + file);
  ASSERT_EQ(audio.Songs.size(), content::sound::SongFiles().size());
  for (const auto& song : audio.Songs) {
    ASSERT_TRUE(song.Stream) << song.Name << " did not open";
    audio.PlayMusic(song.Name, false, 1.0f, 1.0f);
    std::vector<float> out(44100 * 2);  // its first second
    audio.Device->mix(out.data(), 44100);
    EXPECT_GT(Peak(out), 0.01f) << song.Name << " is silent at its start";
    EXPECT_LE(Peak(out), 1.0f) << song.Name;
  }
  audio.StopMusic();
  audio.ReleaseAll();
}

TEST_F(GeneratedPlayback, EveryEffectLoadsAndSounds) {
  taudiere audio;
  ASSERT_TRUE(audio.Device);
  const auto& files = content::sound::EffectFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    ASSERT_EQ(audio.LoadEffect("snd\\" + files[i]), int32_t(i));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    audio.PlayEffect(int32_t(i), 1.0f);
    std::vector<float> out(8820 * 2);  // 0.2 s holds the start of every effect
    audio.Device->mix(out.data(), 8820);
    EXPECT_GT(Peak(out), 0.05f) << files[i] << " plays nothing";
    std::vector<float> rest(44100 * 2 * 4);  // let it end before the next
    audio.Device->mix(rest.data(), 44100 * 4);
  }
  audio.ReleaseAll();
}

// Sustained fire as loud as it gets: 32 submachine-gun shots overlapping, one every 5.8 ms, at
// full effect volume, over each song at full music volume. Mixed as it is (clamped), the burst
// reaches full scale; through the limiter no sample does, and the gain is back at 1.0 within
// 50 ms after the last frame of the mix over the limiter's threshold.
TEST_F(GeneratedPlayback, SustainedFireOverEverySongNeverReachesFullScale) {
  constexpr int kBlock = 32, kEvery = 256, kLead = 44032, kAfter = 22016;  // whole blocks
  struct Heard {
    int fullScale = 0;
    int lastOver = -1;   // the mix's last frame over the threshold (limiter off)
    int lastBelow = -1;  // the end of the last block the limiter turned down
  };
  auto listen = [&](const std::string& song, bool limiter) {
    SetMixLimiter(limiter);
    Heard h;
    taudiere audio;
    const int32_t shot = audio.LoadEffect("snd\\shot2.wav");
    audio.PlayMusic("snd\\" + song, false, 1.0f, 1.0f);
    std::vector<float> out(size_t(kBlock) * 2);
    const int frames = kLead + 32 * kEvery + kAfter;
    for (int at = 0; at < frames; at += kBlock) {
      if (at >= kLead && at < kLead + 32 * kEvery && (at - kLead) % kEvery == 0)
        audio.PlayEffect(shot, 1.0f);
      audio.Device->mix(out.data(), kBlock);
      for (int i = 0; i < 2 * kBlock; ++i) {
        h.fullScale += std::fabs(out[size_t(i)]) >= 1.0f;
        if (std::fabs(out[size_t(i)]) > audiere::kLimiterThreshold) h.lastOver = at + i / 2;
      }
      if (audio.Device->limiterGain() < 1.0f) h.lastBelow = at + kBlock;
    }
    audio.StopMusic();
    audio.ReleaseAll();
    SetMixLimiter(true);
    return h;
  };
  int clampedAll = 0;
  for (const auto& song : content::sound::SongFiles()) {
    SCOPED_TRACE(song);
    const Heard off = listen(song, false), on = listen(song, true);
    clampedAll += off.fullScale;
    EXPECT_EQ(on.fullScale, 0);
    EXPECT_EQ(on.lastOver, -1) << "a sample over the limiter's threshold";
    ASSERT_GE(off.lastOver, kLead);
    EXPECT_LE(on.lastBelow, off.lastOver + audiere::kLimiterDelayFrames + 44100 / 20);
  }
  EXPECT_GT(clampedAll, 0) << "the burst clips when it is only clamped";
}

}  // namespace
