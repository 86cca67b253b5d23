#pragma once
// The audio library's entry points and objects the game uses, over one SDL2 audio device and our
// own float mixer. Every output is 44.1 kHz stereo float; voices are summed, scaled by their
// linear volume (clamped to 0..1), and the sum goes through the mix bus's limiter, so a song
// under a burst of shots never reaches full scale and nothing is clipped.
// Objects are reference counted: they are made with no reference; ref/unref count, and the last
// unref frees the object. An Adr* call that takes an object holds it while it runs, so a source
// that nothing keeps is freed when the call fails.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace audiere {

enum FileFormat { FF_AUTODETECT = 0, FF_WAV = 1, FF_OGG = 2 };
enum SoundEffectType { SINGLE = 0, MULTIPLE = 1 };

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  // Takes one reference.
  void ref();
  // Gives one back; the last one frees the object.
  void unref();

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<int> count_{0};
};

// Holds one reference on its object for as long as it points at it.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {
    if (p_) p_->ref();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr& operator=(const RefPtr& o) {
    RefPtr tmp(o);
    std::swap(p_, tmp.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->unref();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;

// The mix bus's limiter looks this far ahead (1.45 ms): every output comes this many frames after
// the mix it is made of, so the gain can ease down before a peak arrives.
constexpr int kLimiterDelayFrames = 64;
// Its threshold, -1 dBFS: a mix that stays at or below it comes out bit-exact (only delayed);
// louder peaks are brought down to it, and the gain eases back to 1.0 once they have passed.
constexpr float kLimiterThreshold = 0.891250938f;

class OutputStream;
class SoundEffect;
struct Access;

// One output device and its mixer.
class AudioDevice : public RefCounted {
 public:
  // Writes to out the next frames (interleaved stereo float) of every playing stream and effect
  // mixed and limited, advancing them. The SDL callback calls it; on a pulled device only the
  // caller does.
  void mix(float* out, int frames);
  // The lowest gain the limiter applied in the last mix: 1.0 when it passed that mix untouched.
  float limiterGain();
  // True for a device whose mixer nobody but its owner pulls (no audio thread).
  bool isPulled() const { return pulled_; }
  // The SDL driver in use ("dummy" when no sound card could be opened; empty when pulled).
  const std::string& driverName() const { return driver_; }
  // Frames per device buffer: the device's part of the output latency.
  int bufferFrames() const { return bufferFrames_; }
  int rate() const { return kDeviceRate; }

 private:
  friend struct Access;
  friend class OutputStream;
  friend class SoundEffect;
  AudioDevice();
  ~AudioDevice() override;

  struct EffectVoice {
    const SoundEffect* owner;
    size_t pos;
    float volume;
    uint64_t started;
  };
  void startVoice(const SoundEffect* owner, float volume);
  void stopVoices(const SoundEffect* owner);

  std::mutex lock_;
  uint32_t sdlDevice_ = 0;
  bool pulled_ = false;
  std::string driver_;
  int bufferFrames_ = 0;
  std::vector<OutputStream*> streams_;  // the playing ones
  std::vector<EffectVoice> voices_;
  uint64_t started_ = 0;
  struct Limiter;
  std::unique_ptr<Limiter> limiter_;
};

// Decoded sound of one file: WAV PCM held as float, or an Ogg Vorbis file held compressed and
// decoded on demand.
class SampleSource : public RefCounted {
 public:
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // Reads up to frames frames (interleaved float at the source's own rate and channels);
  // returns how many were read, 0 at the end.
  int read(float* out, int frames);
  // Back to the first frame.
  void reset();

  struct Vorbis;

 private:
  friend struct Access;
  SampleSource() = default;
  ~SampleSource() override;

  int channels_ = 0;
  int rate_ = 0;
  std::vector<float> pcm_;  // WAV: all frames
  size_t pcmPos_ = 0;       // WAV: next frame
  std::unique_ptr<Vorbis> vorbis_;
};

// A song or other long sound: one voice with a position, decoded a little ahead of the mixer.
class OutputStream : public RefCounted {
 public:
  // Starts or resumes at the current position (from the start when it had played to its end).
  void play();
  // Pauses; the position stays.
  void stop();
  bool isPlaying();
  // Back to the first frame, playing or not.
  void reset();
  // When on, the end leads straight back into the start with no gap.
  void setRepeat(bool repeat);
  // Linear volume, clamped to 0..1 (NaN is 0).
  void setVolume(float volume);
  float getVolume();

 private:
  friend struct Access;
  friend class AudioDevice;
  OutputStream(AudioDevice* device, SampleSource* source);
  ~OutputStream() override;
  // The rest run with the device's lock held.
  void fill(size_t want);                // decodes until want frames are ahead, or the end
  bool refillRaw();                      // source frames to convert; false at the end
  bool nextSourceFrame(float frame[2]);  // the source's next frame as stereo; false at the end
  void mixInto(float* out, int frames);  // adds the next frames; stops at the end
  void restart();

  RefPtr<AudioDevice> device_;
  RefPtr<SampleSource> source_;
  bool playing_ = false;
  bool repeat_ = false;
  bool ended_ = false;
  float volume_ = 1.0f;
  // Frames decoded ahead, in device format; head_ is the next one to mix.
  std::vector<float> ahead_;
  size_t head_ = 0;
  // Frames read from the source and not yet converted.
  std::vector<float> raw_;
  size_t rawCount_ = 0, rawPos_ = 0;
  // Resampling between two source frames at a fractional position.
  double frac_ = 0;
  float prev_[2] = {0, 0};
  float next_[2] = {0, 0};
  bool primed_ = false, haveNext_ = false;
  bool sourceEnded_ = false;
};

// A short sound that can sound many times at once; converted to the device format when made.
class SoundEffect : public RefCounted {
 public:
  // Starts a new overlapping play at the volume last set.
  void play();
  // Stops every play of this effect.
  void stop();
  // Linear volume of the plays that start after this, clamped to 0..1 (NaN is 0).
  void setVolume(float volume);
  float getVolume() const { return volume_; }
  size_t frames() const { return pcm_.size() / kDeviceChannels; }

 private:
  friend struct Access;
  friend class AudioDevice;
  SoundEffect(AudioDevice* device, std::vector<float> pcm);
  ~SoundEffect() override;

  RefPtr<AudioDevice> device_;
  std::vector<float> pcm_;
  float volume_ = 1.0f;
};

}  // namespace audiere

// Opens the output device. Accepts the name "directsound" (or "" / "autodetect") with an empty
// parameter string; anything else gives nullptr. Opens SDL's default audio device; when that
// fails (no sound card) it opens SDL's dummy driver, so the game goes on in silence. While
// SetPulledAudioDevice(true) is in force, it opens a device with no SDL device and no thread.
audiere::AudioDevice* AdrOpenDevice(const char* name, const char* parameters);

// Opens a sound file. Only a name of exactly the form snd\<file> is opened ("snd\" in any letter
// case, then a bare file name with no further '\' or '/', no "..", no NUL or control byte),
// relative to the working folder; '\' becomes '/' only for the open, and a name whose exact
// letters do not exist matches a file of the same name in other letter case. format is FF_WAV
// (PCM 8 or 16 bit, mono or stereo, 8..192 kHz, at most 2 minutes) or FF_OGG (Ogg Vorbis, at
// most 64 MB); FF_AUTODETECT tells them apart by their first bytes. Any name, file or format
// that does not fit gives nullptr.
audiere::SampleSource* AdrOpenSampleSource(std::string_view filename, audiere::FileFormat format);

// Makes a stream over source (streaming 0 or 1 both keep an Ogg file compressed in memory and
// decode it while it plays, a little ahead of the mixer). The stream holds the source and the
// device; it starts stopped, at its start, volume 1, no repeat. nullptr for a null argument.
audiere::OutputStream* AdrOpenSound(audiere::AudioDevice* device, audiere::SampleSource* source,
                                    int streaming);

// Makes an effect from a whole source, converted to the device format now. type must be
// MULTIPLE (1): each play is a new voice overlapping the earlier ones. nullptr for a null
// argument, another type, or a source with no frames.
audiere::SoundEffect* AdrOpenSoundEffect(audiere::AudioDevice* device,
                                         audiere::SampleSource* source, int type);

// Test and benchmark hooks of the stand-in.
// While on, AdrOpenDevice gives a pulled device: the caller runs its mixer with mix().
void SetPulledAudioDevice(bool on);
// While off (it is on from the start), every device's mixer clamps the sum to -1..1 instead of
// limiting it, with no delay: the yardstick the limiter is measured against, and the plain sum
// for tests that count plays by the level of the first frames mixed.
void SetMixLimiter(bool on);
// The same readers as AdrOpenSampleSource, over bytes in memory (copied).
audiere::SampleSource* OpenSampleSourceFromMemory(const void* data, size_t size,
                                                  audiere::FileFormat format);
