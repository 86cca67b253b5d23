// The audio stand-in: readers, mixer and device, checked on mixed samples of a pulled device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/audio/audiere.h"
#include "platform/audio/oggencode.h"
#include "soundfiles.h"

using namespace audiere;
using soundfiles::ConstantWav;
using soundfiles::MakeWav;
using soundfiles::Sine;

namespace {

class PulledDevice : public ::testing::Test {
 protected:
  // The switch comes before the opening, and isPulled then confirms that the device took it up; on
  // any other device the frame counts below would mean nothing.
  void SetUp() override {
    SetPulledAudioDevice(true);
    device = AdrOpenDevice("directsound", "");
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->isPulled());
  }
  // The switch outlasts the fixture, so it is put back for tests that want a device with its own
  // mixer thread. The device itself goes later, when the fixture object and its RefPtr are
  // destroyed.
  void TearDown() override { SetPulledAudioDevice(false); }

  std::vector<float> Pull(int frames) {
    std::vector<float> out(size_t(frames) * 2);
    device->mix(out.data(), frames);
    return out;
  }
  // What comes out lags the mix by the limiter's look-ahead: after sounds start or stop, this
  // pulls what the delay still holds, so that the next pull begins with the change.
  std::vector<float> PassDelay() { return Pull(kLimiterDelayFrames); }
  RefPtr<SoundEffect> Effect(const std::vector<uint8_t>& wav) {
    return AdrOpenSoundEffect(device.get(),
                              OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_WAV), 1);
  }
  RefPtr<OutputStream> Song(const std::vector<uint8_t>& ogg) {
    return AdrOpenSound(device.get(), OpenSampleSourceFromMemory(ogg.data(), ogg.size(), FF_OGG),
                        0);
  }
  // Frames a stream plays before it stops (no repeat), pulling in device-sized buffers; all
  // gets what came out of those frames, the look-ahead delay passed.
  size_t PlayedFrames(OutputStream* s, std::vector<float>* all = nullptr) {
    size_t frames = 0;
    s->play();
    std::vector<float> heard;
    while (s->isPlaying() && frames < 10 * 44100) {
      auto out = Pull(512);
      heard.insert(heard.end(), out.begin(), out.end());
      frames += 512;
    }
    auto rest = PassDelay();
    heard.insert(heard.end(), rest.begin(), rest.end());
    if (all) all->insert(all->end(), heard.begin() + 2 * kLimiterDelayFrames, heard.end());
    return frames;
  }

  RefPtr<AudioDevice> device;
};

std::vector<uint8_t> TestSong(size_t frames, int channels = 2, int rate = 44100) {
  auto pcm = Sine(440, rate, channels, frames, 0.5f);
  return EncodeOggVorbis(pcm.data(), frames, channels, rate, 0.4f);
}

}  // namespace

TEST_F(PulledDevice, EffectVolumeScalesLinearlyAndIsClamped) {
  auto effect = Effect(ConstantWav(8192, 256));  // 0.25 on both channels
  ASSERT_TRUE(effect);
  struct Case {
    float volume, expected;
  } cases[] = {{1.0f, 0.25f}, {0.5f, 0.125f}, {2.5f, 0.25f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
  for (const Case& c : cases) {
    effect->setVolume(c.volume);
    effect->play();
    PassDelay();
    auto out = Pull(256);
    for (float v : out) ASSERT_EQ(v, c.expected) << "volume " << c.volume;
    EXPECT_EQ(Pull(16), std::vector<float>(32, 0.0f)) << "an effect plays once";
  }
}

TEST_F(PulledDevice, OverlappingPlaysAddUp) {
  auto quiet = Effect(ConstantWav(1638, 100));  // about 0.05
  ASSERT_TRUE(quiet);
  for (int i = 0; i < 10; ++i) quiet->play();
  PassDelay();
  auto ten = Pull(100);
  EXPECT_NEAR(ten[0], 10 * 1638 / 32768.0f, 1e-5f);
  EXPECT_EQ(ten[0], ten[199]);

  // A play started later joins the sum at its own offset.
  quiet->play();
  Pull(50);
  quiet->play();
  PassDelay();
  auto out = Pull(100);
  EXPECT_NEAR(out[0], 2 * 1638 / 32768.0f, 1e-6);
  EXPECT_NEAR(out[2 * 50], 1638 / 32768.0f, 1e-6);
  EXPECT_EQ(Pull(1)[0], 0.0f);

  quiet->play();
  quiet->stop();
  PassDelay();
  EXPECT_EQ(Pull(10), std::vector<float>(20, 0.0f));

  // At most 256 plays sound at once; a play beyond that takes the oldest one's place.
  auto tiny = Effect(ConstantWav(32, 100));  // 1/1024
  for (int i = 0; i < 300; ++i) tiny->play();
  PassDelay();
  EXPECT_EQ(Pull(1)[0], 256 / 1024.0f);
}

TEST_F(PulledDevice, WavFormatsConvertToDeviceFormatOnce) {
  struct Case {
    int channels, rate, bits;
    std::vector<int> samples;
    size_t frames;
    float left0, right0;
  } cases[] = {
      {1, 44100, 8, {192, 64, 128}, 3, 0.5f, 0.5f},
      {2, 44100, 8, {0, 255, 128, 128}, 2, -1.0f, 127 / 128.0f},
      {1, 44100, 16, {16384, -16384}, 2, 0.5f, 0.5f},
      {2, 44100, 16, {-32768, 8192, 0, 0}, 2, -1.0f, 0.25f},
      {1, 22050, 16, {16384, 16384, 16384}, 6, 0.5f, 0.5f},
      {2, 11025, 8, {192, 64, 192, 64}, 8, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    auto effect = Effect(MakeWav(c.channels, c.rate, c.bits, c.samples));
    ASSERT_TRUE(effect) << c.channels << " ch " << c.rate << " Hz " << c.bits << " bit";
    EXPECT_EQ(effect->frames(), c.frames);
    // At half volume, so that full-scale samples stay under the limiter's threshold.
    effect->setVolume(0.5f);
    effect->play();
    PassDelay();
    auto out = Pull(16);
    EXPECT_EQ(out[0], c.left0 / 2);
    EXPECT_EQ(out[1], c.right0 / 2);
  }
}

TEST_F(PulledDevice, BadWavFilesAreRejected) {
  const auto good = ConstantWav(1000, 64);
  // Overwrites bytes in a copy of the good file without changing its length. The offsets below are
  // those of the usual 44-byte WAV header: format at 20, channels at 22, rate at 24, block align
  // at 32, bits at 34, data size at 40.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    auto w = good;
    std::copy(bytes.begin(), bytes.end(), w.begin() + at);
    return w;
  };
  // The oversized data length is 0xFFFFFFF0 because it also catches wrapping arithmetic: added to
  // the data offset 44 in 32 bits it gives 28, which would look as if it fitted the file.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"only the RIFF tag", {'R', 'I', 'F', 'F'}},
      {"wrong magic", with(0, {'R', 'I', 'F', 'X'})},
      {"not WAVE", with(8, {'A', 'V', 'I', ' '})},
      {"float samples", with(20, {3, 0})},
      {"no channels", with(22, {0, 0})},
      {"three channels", with(22, {3, 0})},
      {"rate 0", with(24, {0, 0, 0, 0})},
      {"absurd rate", with(24, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"24 bit", with(34, {24, 0})},
      {"block align wrong", with(32, {4, 0})},
      {"data size beyond the file", with(40, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"fmt chunk too short", with(16, {8, 0, 0, 0})},
      {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 44)},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
  };
  for (const Case& c : cases) {
    RefPtr<SampleSource> s = OpenSampleSourceFromMemory(c.bytes.data(), c.bytes.size(), FF_WAV);
    EXPECT_FALSE(s) << c.what;
  }
  // More than two minutes of samples.
  auto longWav = MakeWav(1, 8000, 8, std::vector<int>(8000 * 121, 128));
  EXPECT_FALSE(OpenSampleSourceFromMemory(longWav.data(), longWav.size(), FF_WAV));
  // A trailing chunk cut short after the samples does not spoil them.
  auto tail = good;
  for (char c : std::string("LIST\xff\x00\x00\x00xy")) tail.push_back(uint8_t(c));
  EXPECT_TRUE(RefPtr<SampleSource>(OpenSampleSourceFromMemory(tail.data(), tail.size(), FF_WAV)));
}

TEST_F(PulledDevice, SongPlaysToItsEndThenStopsAndRestartsOnPlay) {
  const size_t frames = 20000;
  auto song = Song(TestSong(frames));
  ASSERT_TRUE(song);
  EXPECT_FALSE(song->isPlaying());
  std::vector<float> all;
  size_t played = PlayedFrames(song.get(), &all);
  // 20000 frames need 40 buffers, so 20480 are counted.
  EXPECT_EQ(played, (frames + 511) / 512 * 512);
  EXPECT_FALSE(song->isPlaying());
  // The last partial buffer is padded with silence.
  EXPECT_EQ(all[frames * 2], 0.0f);
  EXPECT_NE(all[(frames - 20) * 2], 0.0f);
  // Decoded, not silence: a 0.5 sine comes back near its level.
  float peak = 0;
  for (float v : all) peak = std::max(peak, std::fabs(v));
  // The tolerance is wide because Vorbis is lossy.
  EXPECT_NEAR(peak, 0.5f, 0.1f);

  std::vector<float> again;
  PlayedFrames(song.get(), &again);
  EXPECT_EQ(again, all) << "a stream played to its end starts over";
}

TEST_F(PulledDevice, RepeatingSongLoopsSeamlessly) {
  const size_t frames = 11111;  // not a multiple of any buffer size
  auto bytes = TestSong(frames);
  auto once = Song(bytes);
  std::vector<float> first;
  PlayedFrames(once.get(), &first);
  first.resize(frames * 2);

  auto song = Song(bytes);
  song->setRepeat(true);
  song->play();
  song->reset();
  PassDelay();
  std::vector<float> looped;
  for (int i = 0; i < 60; ++i) {
    auto out = Pull(512);
    looped.insert(looped.end(), out.begin(), out.end());
  }
  ASSERT_GE(looped.size(), 2 * first.size() + 1000);
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(looped[i], first[i]) << "first pass, sample " << i;
    ASSERT_EQ(looped[first.size() + i], first[i]) << "second pass, sample " << i;
  }
  EXPECT_TRUE(song->isPlaying());
}

TEST_F(PulledDevice, StopKeepsThePositionAndResetGoesBack) {
  auto song = Song(TestSong(30000));
  song->play();
  PassDelay();
  auto a = Pull(1000);
  song->stop();
  PassDelay();
  EXPECT_EQ(Pull(100), std::vector<float>(200, 0.0f));
  song->play();
  PassDelay();
  auto b = Pull(1000);
  song->reset();
  PassDelay();
  auto c = Pull(1000);
  EXPECT_NE(b, a);
  EXPECT_EQ(c, a);
  song->setVolume(0.5f);
  song->reset();
  PassDelay();
  auto d = Pull(1000);
  for (size_t i = 0; i < d.size(); ++i) ASSERT_EQ(d[i], a[i] * 0.5f);
}

TEST_F(PulledDevice, OggAtOtherRatesAndChannelsPlaysAtTheDeviceRate) {
  struct Case {
    int channels, rate;
  } cases[] = {{1, 22050}, {2, 48000}, {1, 44100}};
  for (const Case& c : cases) {
    const size_t frames = size_t(c.rate) / 2;  // half a second
    auto song = Song(TestSong(frames, c.channels, c.rate));
    ASSERT_TRUE(song) << c.channels << " ch " << c.rate;
    std::vector<float> all;
    size_t played = PlayedFrames(song.get(), &all);
    // Half a second is 22050 device frames whatever the source rate. Rounding up to 44 buffers
    // gives 22528, 478 too many, which the tolerance of one buffer covers.
    EXPECT_NEAR(double(played), 22050, 512) << c.rate;
    EXPECT_EQ(all[1000], all[1001]) << "mono goes to both sides";
  }
}

TEST_F(PulledDevice, BadOggFilesAreRejectedOrPlayWhatIsThere) {
  const auto good = TestSong(8000);
  ASSERT_GT(good.size(), 4000u);
  std::vector<uint8_t> garbage(5000);
  // A fixed pattern instead of random bytes, so that a failure repeats.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
  auto wrongMagic = good;
  wrongMagic[0] = 'X';
  for (const auto* bytes : {&garbage, &wrongMagic}) {
    EXPECT_FALSE(OpenSampleSourceFromMemory(bytes->data(), bytes->size(), FF_OGG));
  }
  EXPECT_FALSE(OpenSampleSourceFromMemory(nullptr, 0, FF_OGG));
  EXPECT_FALSE(OpenSampleSourceFromMemory(good.data(), 100, FF_OGG)) << "headers cut short";
  // Cut anywhere or damaged anywhere: either refused or played without harm.
  for (size_t len = 0; len < good.size(); len += 97) {
    auto song = Song(std::vector<uint8_t>(good.begin(), good.begin() + len));
    if (song) {
      // The whole song's 8000 frames fill 16 buffers, 8192 frames; a shortened file may not play
      // longer.
      EXPECT_LE(PlayedFrames(song.get()), 8192u);
    }
  }
  for (size_t at = 0; at < good.size(); at += 61) {
    auto bad = good;
    // XOR with a nonzero value changes the byte whatever it was.
    bad[at] ^= 0x5A;
    auto song = Song(bad);
    if (song) {
      // Damage may alter the length, so the bound is twice that of the whole song, yet far below
      // the cap in PlayedFrames: a stream that never ends still fails here.
      EXPECT_LE(PlayedFrames(song.get()), 16384u);
    }
  }
  // Chained files (one stream after another) are refused; the decoder library leaks on some
  // damaged ones.
  auto pcm = Sine(220, 44100, 2, 4000, 0.3f);
  auto chained = good;
  auto second = EncodeOggVorbis(pcm.data(), 4000, 2, 44100, 0.4f, 777);
  chained.insert(chained.end(), second.begin(), second.end());
  EXPECT_FALSE(OpenSampleSourceFromMemory(chained.data(), chained.size(), FF_OGG));
  // A WAV handed over as Ogg, and the other way round.
  auto wav = ConstantWav(1, 100);
  EXPECT_FALSE(OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_OGG));
  EXPECT_FALSE(OpenSampleSourceFromMemory(good.data(), good.size(), FF_WAV));
  // The same bytes open once the format is left to detection, so the refusal as Ogg above came
  // from the format asked for.
  EXPECT_TRUE(
      RefPtr<SampleSource>(OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_AUTODETECT)));
}

TEST_F(PulledDevice, OnlySoundFileNamesAreOpened) {
  soundfiles::GameFolder folder;
  folder.Write("click.wav", ConstantWav(100, 10));
  folder.Write("Level2.ogg", TestSong(4000));
  // The folder has to exist before the file in it is written. This file and outside.wav really
  // exist, so their refusals below are due to the name and not to a missing file.
  std::filesystem::create_directory(folder.root() / "snd" / "sub");
  folder.Write("sub/deep.wav", ConstantWav(100, 10));
  {
    std::ofstream outside(folder.root() / "outside.wav", std::ios::binary);
    auto w = ConstantWav(100, 10);
    outside.write(reinterpret_cast<const char*>(w.data()), std::streamsize(w.size()));
  }
  // Letter case does not matter, but the name has to be the snd folder, one backslash and a plain
  // file name. The name with a zero byte is built with its length, 18; without it the string would
  // end at the zero and name the existing click.wav.
  struct Case {
    std::string name;
    FileFormat format;
    bool opens;
  } cases[] = {
      {"snd\\click.wav", FF_WAV, true},
      {"SND\\CLICK.WAV", FF_WAV, true},
      {"snd\\Level2.ogg", FF_OGG, true},
      {"snd\\level2.OGG", FF_OGG, true},
      {"snd\\missing.wav", FF_WAV, false},
      {"snd\\click.wav", FF_OGG, false},
      {"snd\\sub\\deep.wav", FF_WAV, false},
      {"snd\\sub/deep.wav", FF_WAV, false},
      {"snd/click.wav", FF_WAV, false},
      {"snd\\..\\outside.wav", FF_WAV, false},
      {"snd\\..", FF_WAV, false},
      {"snd\\", FF_WAV, false},
      {"click.wav", FF_WAV, false},
      {"outside.wav", FF_WAV, false},
      {"lvl\\click.wav", FF_WAV, false},
      {"\\snd\\click.wav", FF_WAV, false},
      {std::string("snd\\click.wav\0.ogg", 18), FF_WAV, false},
      {"snd\\click\n.wav", FF_WAV, false},
      {"snd\\sub", FF_WAV, false},
  };
  for (const Case& c : cases) {
    RefPtr<SampleSource> s = AdrOpenSampleSource(c.name, c.format);
    EXPECT_EQ(bool(s), c.opens) << c.name;
  }
}

TEST_F(PulledDevice, TheStandInAcceptsWhatTheGamePasses) {
  EXPECT_FALSE(RefPtr<AudioDevice>(AdrOpenDevice("directsound", "buffer=100")));
  EXPECT_FALSE(RefPtr<AudioDevice>(AdrOpenDevice("winmm", "")));
  EXPECT_TRUE(RefPtr<AudioDevice>(AdrOpenDevice("directsound", "")));
  auto wav = ConstantWav(100, 10);
  // Only the multiple-play type is made; the source handed in is freed either way.
  EXPECT_FALSE(RefPtr<SoundEffect>(AdrOpenSoundEffect(
      device.get(), OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_WAV), SINGLE)));
  EXPECT_TRUE(Effect(wav));
  EXPECT_FALSE(RefPtr<SoundEffect>(AdrOpenSoundEffect(device.get(), nullptr, MULTIPLE)));
  EXPECT_FALSE(RefPtr<OutputStream>(AdrOpenSound(nullptr, nullptr, 0)));
}

namespace {

// A scene's sounds on a device of their own: given the device, the function that starts them
// before each frame is mixed.
using Scene = std::function<std::function<void(int frame)>(AudioDevice*)>;

// What a pulled device gives for a scene, mixed one frame at a time, and the gain the limiter
// gave each frame. With the limiter off the sum is clamped instead, at once: the mix as the
// limiter sees it (up to full scale).
struct Heard {
  std::vector<float> out;
  std::vector<float> gain;
};
Heard Listen(const Scene& scene, int frames, bool limiter) {
  SetPulledAudioDevice(true);
  SetMixLimiter(limiter);
  Heard h;
  {
    RefPtr<AudioDevice> device = AdrOpenDevice("directsound", "");
    auto start = scene(device.get());
    h.out.resize(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      start(i);
      device->mix(&h.out[size_t(i) * 2], 1);
      h.gain.push_back(device->limiterGain());
    }
  }
  SetMixLimiter(true);
  SetPulledAudioDevice(false);
  return h;
}

RefPtr<SoundEffect> EffectOn(AudioDevice* device, const std::vector<float>& mono) {
  std::vector<int> samples;
  for (float v : mono) samples.push_back(int(std::lround(v * 32767)));
  auto wav = MakeWav(1, 44100, 16, samples);
  return AdrOpenSoundEffect(device, OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_WAV), 1);
}

// A gunshot's shape: a noise crack and a 95 Hz thump, decaying over 260 ms, peaking at -3 dBFS.
std::vector<float> Shot() {
  std::vector<float> v(size_t(0.26 * 44100));
  uint32_t noise = 1;
  float peak = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double t = double(i) / 44100;
    const double crack = (double(noise >> 8) / 8388608.0 - 1.0) * std::exp(-t / 0.012);
    const double thump = std::sin(2 * M_PI * 95 * t) * std::exp(-t / 0.06);
    v[i] = float((0.8 * crack + thump) * (1.0 - t / 0.26));
    peak = std::max(peak, std::fabs(v[i]));
  }
  for (float& x : v) x *= 0.708f / peak;
  return v;
}

// Plays of one sound: started at the given frames, at full volume.
Scene Plays(std::vector<float> mono, std::vector<int> at, std::vector<uint8_t> song = {}) {
  return [=](AudioDevice* device) {
    RefPtr<SoundEffect> effect = EffectOn(device, mono);
    RefPtr<OutputStream> music;
    if (!song.empty()) {
      music = AdrOpenSound(device, OpenSampleSourceFromMemory(song.data(), song.size(), FF_OGG), 0);
      music->play();
    }
    return [=](int frame) {
      (void)music;  // the song plays on as long as the starter holds it
      for (int f : at)
        if (f == frame) effect->play();
    };
  };
}

std::vector<float> Tone(double hz, double seconds, float amp) {
  return Sine(hz, 44100, 1, size_t(seconds * 44100), amp);
}

}  // namespace

TEST(MixLimiter, LeavesAMixAtOrUnderItsThresholdBitExactOnlyDelayed) {
  const float justUnder = std::floor(kLimiterThreshold * 32767) / 32767;
  struct Case {
    const char* what;
    Scene scene;
  } cases[] = {
      {"a -6 dBFS sine", Plays(Tone(440, 0.5, 0.5f), {0})},
      {"a sine just under the threshold", Plays(Tone(1000, 0.5, justUnder), {0})},
      {"a song with an effect over it", Plays(Tone(300, 0.3, 0.3f), {100}, TestSong(30000))},
  };
  const int frames = 30000, delay = kLimiterDelayFrames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Heard on = Listen(c.scene, frames, true), off = Listen(c.scene, frames, false);
    float peak = 0;
    for (float v : off.out) peak = std::max(peak, std::fabs(v));
    ASSERT_LE(peak, kLimiterThreshold);
    ASSERT_GT(peak, 0.45f);
    EXPECT_TRUE(
        std::all_of(on.out.begin(), on.out.begin() + 2 * delay, [](float v) { return v == 0; }));
    EXPECT_TRUE(std::equal(off.out.begin(), off.out.end() - 2 * delay, on.out.begin() + 2 * delay));
    EXPECT_TRUE(std::all_of(on.gain.begin(), on.gain.end(), [](float g) { return g == 1.0f; }));
  }
}

TEST(MixLimiter, BringsPeaksDownSmoothlyNeverToFullScaleAndLetsGoWithin50Ms) {
  std::vector<int> staggered;
  for (int k = 0; k < 32; ++k) staggered.push_back(256 * k);
  struct Case {
    const char* what;
    Scene scene;
    int frames;
    bool steady;  // one tone held: the gain must hold still while it lasts
  } cases[] = {
      {"a 110 Hz tone 3 dB over full scale", Plays(Tone(110, 0.4, 0.7071f), {0, 0}), 22050, true},
      {"32 shots at once", Plays(Shot(), std::vector<int>(32, 0)), 16000, false},
      {"32 overlapping shots over a song", Plays(Shot(), staggered, TestSong(44100)), 24000, false},
  };
  const int delay = kLimiterDelayFrames, ms50 = 44100 / 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Heard on = Listen(c.scene, c.frames, true), off = Listen(c.scene, c.frames, false);
    // Without the limiter the scene clips; the last frame of the mix over the threshold ends the
    // burst.
    int clipped = 0, last = -1;
    for (size_t i = 0; i < off.out.size(); ++i) {
      clipped += std::fabs(off.out[i]) >= 1.0f;
      if (std::fabs(off.out[i]) > kLimiterThreshold) last = int(i / 2);
    }
    ASSERT_GT(clipped, 0);
    ASSERT_LT(last + delay + ms50, c.frames);
    float peak = 0, lowest = 1, step = 0;
    for (float v : on.out) peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < on.gain.size(); ++i) {
      lowest = std::min(lowest, on.gain[i]);
      if (i) step = std::max(step, std::fabs(on.gain[i] - on.gain[i - 1]));
    }
    EXPECT_LE(peak, kLimiterThreshold) << "no sample near full scale";
    // No click: the gain never moves by more than its whole fall spread over the look-ahead.
    EXPECT_LE(step, (1 - lowest) / delay + 1e-6f) << "lowest gain " << lowest;
    // Untouched where the gain is 1.0, and back there within 50 ms of the burst's end.
    int lastBelow = -1;
    for (int i = 0; i < c.frames; ++i) {
      if (on.gain[size_t(i)] < 1.0f) lastBelow = i;
      if (on.gain[size_t(i)] == 1.0f && i >= delay)
        ASSERT_TRUE(on.out[2 * i] == off.out[2 * (i - delay)] &&
                    on.out[2 * i + 1] == off.out[2 * (i - delay) + 1])
            << "frame " << i;
    }
    EXPECT_LE(lastBelow, last + delay + ms50);
    if (c.steady) {
      // No pumping: from 20 ms into the tone to its end the gain holds within 0.01 dB.
      const auto held =
          std::minmax_element(on.gain.begin() + delay + 882, on.gain.begin() + last + delay);
      EXPECT_LE(*held.second / *held.first, 1.00116f);
    }
  }
}

TEST(AudioDevice, WithoutASoundCardFallsBackToTheDummyDriver) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because setenv may invalidate the pointer that getenv returned; afterwards old
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  RefPtr<AudioDevice> device = AdrOpenDevice("directsound", "");
  // The environment is restored before the first assertion, since a failing ASSERT leaves the test
  // and later ones would inherit the bogus driver.
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(device);
  EXPECT_FALSE(device->isPulled());
  EXPECT_EQ(device->driverName(), "dummy");
  EXPECT_GT(device->bufferFrames(), 0);
  // It runs its own mixer thread; a stream and an effect on it come and go safely.
  auto wav = ConstantWav(100, 100);
  RefPtr<SoundEffect> effect = AdrOpenSoundEffect(
      device.get(), OpenSampleSourceFromMemory(wav.data(), wav.size(), FF_WAV), MULTIPLE);
  ASSERT_TRUE(effect);
  // The test ends without waiting for the sound, so effect and device are released while the mixer
  // thread may still be playing it, the effect first.
  effect->play();
}
