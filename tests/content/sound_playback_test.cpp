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

}  // namespace
