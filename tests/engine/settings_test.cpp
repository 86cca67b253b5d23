/*
 * Checks the built-in values of the settings globals, comparing numbers through a table and texts
 * one by one. It reads the live variables, so code in the same program that changes a setting
 * before this test runs would make it fail.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>

namespace {

// Without a settings file the game starts with these.
TEST(Settings, Defaults) {
  struct {
    const char* name;
    int32_t value, expected;
  } cases[] = {
      {"KeyLeft", KeyLeft, 203},
      {"KeyRight", KeyRight, 205},
      {"KeyUp", KeyUp, 200},
      {"KeyDown", KeyDown, 208},
      {"KeyJump", KeyJump, 57},
      {"KeyFire", KeyFire, 157},
      {"KeyChange", KeyChange, 184},
      {"KeyGuide", KeyGuide, 36},
      {"PadLeft", PadLeft, 1},
      {"PadRight", PadRight, 2},
      {"PadUp", PadUp, 3},
      {"PadDown", PadDown, 4},
      {"PadJump", PadJump, 19},
      {"PadFire", PadFire, 17},
      {"PadChange", PadChange, 18},
      {"PadGuide", PadGuide, 20},
      {"PadSensitivity", PadSensitivity, 70},
      {"MusicVolume", MusicVolume, 100},
      {"EffectVolume", EffectVolume, 100},
      {"Zoom", Zoom, 50},
      {"DepthSetting", DepthSetting, 0},
      {"TextureSizeIndex", TextureSizeIndex, 1},
      {"KeyRetreat", KeyRetreat, 1},
      {"KeyPause", KeyPause, 25},
      {"ScreenWidth", ScreenWidth, 1024},
      {"ScreenHeight", ScreenHeight, 768},
      {"ScreenFormat", ScreenFormat, 23},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run names every default that differs.
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
  // Texts are checked apart because the table holds int32_t values.
  EXPECT_EQ(ModeText, "");
  EXPECT_EQ(AdapterText, "");
  EXPECT_EQ(TextureDir, "gfx1024\\");
}

}  // namespace
