// The world's sounds by distance, heard on the mixed samples of a pulled device.
#include <gtest/gtest.h>

#include <memory>

#include "../soundfiles.h"
#include "engine/settings.h"
#include "world/interact.h"
#include "world/worldtick.h"
#include "worldfixture.h"

namespace {

class SoundTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    SetPulledAudioDevice(true);
    SetMixLimiter(false);  // plays are counted by the first frames mixed: no look-ahead delay
    folder.Write("silent.wav", soundfiles::ConstantWav(0, 300));
    folder.Write("loud.wav", soundfiles::ConstantWav(16384, 300));  // 0.5
    EffectVolume = 100;
  }
  void TearDown() override {
    form.Audio = nullptr;
    if (audio) audio->ReleaseAll();
    audio.reset();
    SetPulledAudioDevice(false);
    SetMixLimiter(true);
    EffectVolume = 100;
    PlayTest::TearDown();
  }
  // A fresh sound object whose only audible effect is number effect.
  void Listen(int32_t effect) {
    form.Audio = nullptr;
    if (audio) audio->ReleaseAll();
    audio = std::make_unique<taudiere>();
    for (int32_t i = 0; i < 25; i++)
      audio->LoadEffect(i == effect ? "snd\\loud.wav" : "snd\\silent.wav");
    form.Audio = audio.get();
  }
  // The level of the first mixed sample: 0.5 x the sum of the volumes played.
  float Heard() {
    std::vector<float> out(64 * 2);
    audio->Device->mix(out.data(), 64);
    return out[0];
  }
  void Trap(int32_t x, int32_t z, int32_t kind) {
    World[x][z] = WallCell();
    World[x][z].Kind = kind;
    World[x][z].Link = 7;
  }
  soundfiles::GameFolder folder;
  std::unique_ptr<taudiere> audio;
};

TEST_F(SoundTest, TimedTrapsSoundOnceAsLoudAsTheNearest) {
  Listen(SndRock);
  Trap(27, 25, 6);  // 2 cells away
  Trap(25, 30, 6);  // 5
  WorldTick(1);
  EXPECT_NEAR(Heard(), 0.5f, 1e-4);

  SetUp();
  Listen(SndRock);
  Trap(31, 25, 6);  // 6 cells: a quarter
  WorldTick(1);
  EXPECT_NEAR(Heard(), 0.125f, 1e-4);

  SetUp();
  Listen(SndArrow);
  Trap(31, 25, 7);  // an arrow trap 6 cells away is silent
  World[31][25].Period = -1;
  WorldTick(1);
  EXPECT_EQ(Heard(), 0.0f);
}

TEST_F(SoundTest, ConveyorsHumOnEvenFrames) {
  Listen(SndBelt);
  World[26][25].Model = ModelConveyor;
  WorldTick(3);
  EXPECT_EQ(Heard(), 0.0f);
  WorldTick(4);
  EXPECT_NEAR(Heard(), 0.375f, 1e-4);  // one cell away: 0.75

  EffectVolume = 0;
  Listen(SndBelt);
  WorldTick(4);
  EXPECT_EQ(Heard(), 0.0f);
}

// Spikes sound by distance with k = 1: full up to one cell, then a quarter less per cell.
TEST_F(SoundTest, SpikesComingUpSoundByDistance) {
  const struct {
    int32_t d;
    float heard;  // 0.5 x the factor
  } cases[] = {{1, 0.5f}, {2, 0.375f}, {3, 0.25f}, {4, 0.125f}, {5, 0.0f}};
  for (const auto& c : cases) {
    SetUp();
    Listen(SndSpikes);
    World[25 + c.d][25].Kind = 3;
    PlayerY = 1;  // in the air: not hurt, only heard
    WorldTick(1);
    EXPECT_NEAR(Heard(), c.heard, 1e-4) << "distance " << c.d;
  }
}

// A pad turning into floor clicks for itself, at the effect volume whatever the distance.
TEST_F(SoundTest, TileCreatorPadClicksWhenItBecomesFloor) {
  Listen(SndButton);
  World[40][40].Kind = 10;
  World[40][40].Counter = 1;
  WorldTick(1);
  EXPECT_EQ(World[40][40].Kind, 0);
  EXPECT_NEAR(Heard(), 0.5f, 1e-4);
}

TEST_F(SoundTest, PlateFiredTrapsSoundEachForItself) {
  Listen(SndRock);
  World[25][25].Kind = 11;
  World[25][25].Link = 7;
  Trap(27, 25, 8);  // 2: full
  Trap(25, 30, 8);  // 5: half
  Trap(25, 33, 8);  // 8: silent
  CellStep(25, 25);
  EXPECT_NEAR(Heard(), 0.75f, 1e-4);
  EXPECT_EQ(Count(ModelRockDead), 12);  // all three fire, into their four open sides
}

}  // namespace
