// The sound object over a pulled device, checked on the mixed samples.
#include "engine/quillonsfx.h"

#include <gtest/gtest.h>

#include "platform/audio/oggencode.h"
#include "soundfiles.h"

using soundfiles::ConstantWav;
using soundfiles::Sine;

namespace {

// Renders the sound object's output into float buffers and compares it sample by sample, so the
// results depend on no real sound hardware and no timing. The fixture switches the program to a
// pulled device, writes small songs and effects into a game folder and builds the sound object;
// each test then issues calls and pulls frames, and playback moves on by the frames pulled.
// Expected music comes from a second sound object that starts the same song from its beginning.
// The last test instead runs without any device.
constexpr size_t kSongFrames = 9000;

std::vector<uint8_t> Song(double hz) {
  auto pcm = Sine(hz, 44100, 2, kSongFrames, 0.4f);
  return EncodeOggVorbis(pcm.data(), kSongFrames, 2, 44100, 0.4f);
}

class SoundObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both switches act outside the sound object, so they are set before it is built and put back
    // in TearDown for later tests.
    SetPulledAudioDevice(true);
    SetMixLimiter(false);  // plays are counted by the first frames mixed: no look-ahead delay
    folder.Write("menu4.ogg", Song(440));
    folder.Write("Level2.ogg", Song(660));
    folder.Write("menu3.ogg", Song(330));
    folder.Write("quiet.wav", ConstantWav(1638, 300));  // about 0.05
    folder.Write("loud.wav", ConstantWav(16384, 300));  // 0.5
    // Six bytes: the RIFF mark and then a header cut short, so the file exists but cannot be
    // loaded.
    folder.Write("broken.wav", {'R', 'I', 'F', 'F', 1, 2});
    audio = std::make_unique<taudiere>();
    ASSERT_TRUE(audio->Device);
  }
  void TearDown() override {
    audio->StopMusic();
    audio->ReleaseAll();
    audio.reset();
    SetPulledAudioDevice(false);
    SetMixLimiter(true);
  }
  std::vector<float> Pull(int frames) {
    // Two floats a frame, left and right interleaved: 300 frames give 600 values, the last at
    // index 599.
    std::vector<float> out(size_t(frames) * 2);
    audio->Device->mix(out.data(), frames);
    return out;
  }
  static bool Silent(const std::vector<float>& v) {
    // Exact zero is required, so even a very faint leftover sound counts as playing.
    for (float x : v)
      if (x != 0.0f) return false;
    return true;
  }
  // The first frames of a song as PlayMusic starts it (in a sound object of its own).
  std::vector<float> StartOf(const std::string& name, int frames) {
    // A separate object keeps its own playing position, so calling this in the middle of a test
    // does not move the song under test.
    taudiere other;
    other.PlayMusic(name, false, 1.0f, 1.0f);
    std::vector<float> out(size_t(frames) * 2);
    other.Device->mix(out.data(), frames);
    other.StopMusic();
    other.ReleaseAll();
    return out;
  }

  soundfiles::GameFolder folder;
  std::unique_ptr<taudiere> audio;
};

}  // namespace

TEST_F(SoundObject, PlayMusicPlaysFromTheStartAndLoops) {
  audio->LoadMusic("snd\\menu4.ogg");
  ASSERT_EQ(audio->Songs.size(), 1u);
  EXPECT_TRUE(Silent(Pull(512))) << "registering plays nothing";
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  auto a = Pull(int(kSongFrames));
  EXPECT_FALSE(Silent(a));
  // The first pull took exactly the song's length, so this one begins at the loop point; one
  // missing or extra frame there would shift every sample and break the equality.
  auto b = Pull(int(kSongFrames));
  EXPECT_EQ(a, b) << "the song loops without a gap";
  EXPECT_EQ(audio->Songs.size(), 1u) << "nothing loaded again";
}

TEST_F(SoundObject, SameNameInOtherLetterCaseDoesNotRestart) {
  audio->LoadMusic("snd\\menu4.ogg");
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  auto start = StartOf("snd\\menu4.ogg", 4000);
  auto first = Pull(2000);
  // The name matches the current song apart from letter case, so the whole call is ignored, the
  // volume 0.25 included. The two pulls of 2000 frames must therefore join into the first 4000
  // frames at full volume.
  audio->PlayMusic("SND\\MENU4.OGG", false, 0.25f, 1.0f);
  auto second = Pull(2000);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, start) << "neither restarted nor made quieter";
  EXPECT_EQ(audio->CurrentName, "snd\\menu4.ogg");
  EXPECT_EQ(audio->Volume, 1.0f);
}

TEST_F(SoundObject, AnotherSongSwitchesAndAnEarlierOneRestarts) {
  for (const char* name : {"snd\\menu4.ogg", "snd\\Level2.ogg"}) audio->LoadMusic(name);
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  auto menu = Pull(3000);
  audio->PlayMusic("snd\\Level2.ogg", false, 1.0f, 1.0f);
  EXPECT_EQ(Pull(1000), StartOf("snd\\Level2.ogg", 1000));
  // The menu song was left after 3000 frames; had its stream merely resumed, the next pull would
  // start at frame 3000 instead of 0.
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  EXPECT_EQ(Pull(3000), menu) << "a song played earlier starts from its beginning";
  audio->StopMusic();
  EXPECT_TRUE(Silent(Pull(512)));
  EXPECT_EQ(audio->CurrentName, "");
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  EXPECT_EQ(Pull(3000), menu) << "after StopMusic the same song starts again";
}

// Registering compares names exactly, while playing ignores letter case. Two spellings of one file
// can thus be two entries, and PlayMusic takes the later one.
TEST_F(SoundObject, RegisteredNamesAndLetterCase) {
  audio->LoadMusic("snd\\menu4.ogg");
  audio->LoadMusic("snd\\menu4.ogg");
  EXPECT_EQ(audio->Songs.size(), 1u) << "same letters: registered once";
  audio->PlayMusic("SND\\Menu4.ogg", false, 1.0f, 1.0f);
  EXPECT_EQ(audio->Songs.size(), 1u) << "other letter case plays the registered song";
  EXPECT_EQ(audio->Current, audio->Songs[0].Stream.get());
  // Stopping clears the current name; otherwise the next PlayMusic would count as the song already
  // playing and never reach the lookup.
  audio->StopMusic();

  audio->LoadMusic("SND\\MENU4.OGG");
  ASSERT_EQ(audio->Songs.size(), 2u) << "other letter case registers a second entry";
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  EXPECT_EQ(audio->Current, audio->Songs[1].Stream.get()) << "the later entry wins";

  // A song first named by PlayMusic is registered then and kept.
  audio->PlayMusic("snd\\menu3.ogg", false, 1.0f, 1.0f);
  ASSERT_EQ(audio->Songs.size(), 3u);
  EXPECT_EQ(audio->Songs[2].Name, "snd\\menu3.ogg");
  EXPECT_EQ(Pull(500), StartOf("snd\\menu3.ogg", 500));
}

TEST_F(SoundObject, MusicVolume) {
  auto full = StartOf("snd\\menu4.ogg", 1000);
  audio->PlayMusic("snd\\menu4.ogg", false, 0.5f, 1.0f);
  auto half = Pull(500);
  audio->SetMusicVolume(3.0f);  // clamped to full
  auto rest = Pull(500);
  for (size_t i = 0; i < half.size(); ++i) ASSERT_EQ(half[i], full[i] * 0.5f);
  // Half a volume step must not restart the song: 500 frames are 1000 floats, so the rest
  // continues at full[1000]. Exact comparison works because halving a float of this size loses
  // nothing.
  for (size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(rest[i], full[half.size() + i]);
  audio->StopMusic();
  audio->SetMusicVolume(1.0f);  // no current song: nothing
  EXPECT_TRUE(Silent(Pull(100)));
}

TEST_F(SoundObject, SongsThatCannotBeOpenedPlayNothing) {
  for (const char* name : {"snd\\missing.ogg", "snd\\quiet.wav", "snd\\..\\menu4.ogg",
                           "snd\\sub\\x.ogg", "lvl\\menu4.ogg", "snd/menu4.ogg"}) {
    audio->PlayMusic(name, false, 1.0f, 1.0f);
    EXPECT_EQ(audio->Current, nullptr) << name;
    // The name is kept even though no stream is current, so CurrentName alone does not tell that
    // music is playing.
    EXPECT_EQ(audio->CurrentName, name);
    EXPECT_TRUE(Silent(Pull(512))) << name;
  }
  audio->LoadMusic("snd\\missing2.ogg");
  // A song that fails to open still gets its entry, with a null stream, so users of Songs must
  // check Stream.
  EXPECT_FALSE(audio->Songs.back().Stream);
  // A user level naming a song with a NUL in it opens nothing.
  audio->PlayMusic(std::string("snd\\menu4.ogg\0x", 15), false, 1.0f, 1.0f);
  // The count 15 covers 13 characters of the path, the NUL and the x. Without it the string would
  // end at the NUL and name the real menu4.ogg, which would play.
  EXPECT_TRUE(Silent(Pull(512)));
}

// An effect's number is its place in load order, and a failed load uses one up too. Callers can
// rely on fixed numbers even when a file is missing.
TEST_F(SoundObject, EffectsByNumber) {
  EXPECT_EQ(audio->LoadEffect("snd\\quiet.wav"), 0);
  EXPECT_EQ(audio->LoadEffect("snd\\broken.wav"), 1);
  EXPECT_EQ(audio->LoadEffect("snd\\missing.wav"), 2);
  EXPECT_EQ(audio->LoadEffect("snd\\loud.wav"), 3) << "numbers after a failed effect stay";

  struct Case {
    int index;
    float volume;
    float expected;
  } cases[] = {
      {0, 1.0f, 1638 / 32768.0f},
      {3, 1.0f, 0.5f},
      {3, 0.5f, 0.25f},
      {3, 1.8f, 0.5f},  // computed volumes above 1 are clamped
      {3, 0.0f, 0.0f},
      {1, 1.0f, 0.0f},
      {2, 1.0f, 0.0f},
      {4, 1.0f, 0.0f},
      {-1, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    audio->PlayEffect(c.index, c.volume);
    // Pulls the effect's full 300 frames, so nothing of it is left to add to the next case; the
    // first and last samples show that it sounded throughout.
    auto out = Pull(300);
    EXPECT_EQ(out[0], c.expected) << "effect " << c.index << " at " << c.volume;
    EXPECT_EQ(out[599], c.expected);
  }
}

TEST_F(SoundObject, TenPlaysInOneFrameOverlap) {
  audio->LoadEffect("snd\\quiet.wav");
  for (int i = 0; i < 10; ++i) audio->PlayEffect(0, 1.0f);
  // Each play is mixed as its own voice instead of restarting the last: ten times about 0.05 gives
  // about 0.5, still below full scale.
  EXPECT_FLOAT_EQ(Pull(10)[0], 10 * 1638 / 32768.0f);
}

TEST_F(SoundObject, ReleaseAllStopsEverythingAndKeepsTheNames) {
  audio->LoadMusic("snd\\menu4.ogg");
  audio->LoadEffect("snd\\loud.wav");
  audio->PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  audio->PlayEffect(0, 1.0f);
  EXPECT_FALSE(Silent(Pull(100)));
  audio->StopMusic();
  audio->ReleaseAll();
  EXPECT_TRUE(Silent(Pull(512)));
  ASSERT_EQ(audio->Songs.size(), 1u);
  EXPECT_EQ(audio->Songs[0].Name, "snd\\menu4.ogg");
  EXPECT_FALSE(audio->Songs[0].Stream);
  EXPECT_TRUE(audio->Effects.empty());
  // The effect list is now empty, so number 0 is out of range and plays nothing until effects are
  // loaded again.
  audio->PlayEffect(0, 1.0f);
  EXPECT_TRUE(Silent(Pull(100)));
}

TEST(SoundObjectWithoutDevice, EveryOperationPlaysNothing) {
  soundfiles::GameFolder folder;
  folder.Write("menu4.ogg", Song(440));
  folder.Write("loud.wav", ConstantWav(16384, 300));
  taudiere audio;
  audio.Device = nullptr;  // as when no device at all could be opened
  audio.LoadMusic("snd\\menu4.ogg");
  audio.PlayMusic("snd\\menu4.ogg", false, 1.0f, 1.0f);
  audio.SetMusicVolume(0.5f);
  // Numbers are handed out without a device as well, so code that stores them works the same with
  // sound or without.
  EXPECT_EQ(audio.LoadEffect("snd\\loud.wav"), 0);
  audio.PlayEffect(0, 1.0f);
  audio.StopMusic();
  audio.ReleaseAll();
  EXPECT_EQ(audio.Songs.size(), 1u);
  EXPECT_EQ(audio.Current, nullptr);
}
