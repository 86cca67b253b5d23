#include "platform/audio/audiere.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/win32/files.h"
#include "platform/win32/sysutils.h"

namespace audiere {

namespace {

// These limits are checked before samples are allocated or decoding starts, so a forged header
// cannot ask for more. At 48000 Hz the 120 seconds allow 5,760,000 WAV frames.
constexpr size_t kMaxOggBytes = 64u << 20;
constexpr size_t kMaxWavBytes = 32u << 20;
constexpr int kMaxWavSeconds = 120;
constexpr int kMinRate = 8000, kMaxRate = 192000;
constexpr int kMaxVorbisChannels = 8;
// Frames a stream keeps decoded beyond what the mixer has asked for.
constexpr size_t kAheadFrames = 2048;
// Frames read from a source at a time.
constexpr int kReadFrames = 1024;
// Effect plays sounding at once; a new play beyond this takes the place of the oldest.
constexpr size_t kMaxVoices = 256;

bool g_pulled = false;
bool g_limiter = true;

// out += volume x src; the buffers never overlap.
void AddScaled(float* __restrict out, const float* __restrict src, float volume, size_t n) {
  // Blocks of eight have a fixed length that vectorises easily, and the second loop takes the
  // remainder. With n = 20 the first loop covers 0 to 15 and the second 16 to 19.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (size_t k = 0; k < 8; ++k) out[i + k] += volume * src[i + k];
  }
  for (; i < n; ++i) out[i] += volume * src[i];
}

float ClampVolume(float v) {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

// The bare file name of snd\<file>, or "" when name is not of exactly that form.
std::string_view SoundFileName(std::string_view name) {
  if (name.size() <= 4 || !SameText("snd", name.substr(0, 3)) || name[3] != '\\') return {};
  std::string_view file = name.substr(4);
  for (char c : file) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || u < 32 || u == 127) return {};
  }
  if (file.find("..") != std::string_view::npos) return {};
  return file;
}

// Reads a regular file whole; false when it cannot be read or is larger than limit.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The size comes from the open descriptor rather than the path, so it belongs to the very file
  // that is read. Folders and devices are refused here.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= limit;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = read(fd, out.data() + got, out.size() - got);
      // A read may be interrupted by a signal or return fewer bytes than asked, hence the loop. If
      // the file turns out shorter than fstat said, out is cut to what arrived.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  close(fd);
  return ok;
}

// Opens snd/<file> through the file layer, which matches the folder and the file in other
// letter case when the exact letters do not exist.
bool ReadSoundFile(std::string_view file, size_t limit, std::vector<uint8_t>& out) {
  std::string path = ResolvePath("snd\\" + std::string(file));
  return ReadWholeFile(path, limit, out);
}

// The top byte is cast before its shift because p[3] would otherwise be promoted to a signed int,
// and a value of 128 or more would reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// RIFF WAVE with PCM 8 (unsigned) or 16 bit (signed), mono or stereo, into float frames.
bool ParseWav(const uint8_t* d, size_t n, int& channels, int& rate, std::vector<float>& pcm) {
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
  bool haveFmt = false, haveData = false;
  unsigned tag = 0, ch = 0, align = 0, bits = 0;
  uint32_t sampleRate = 0;
  size_t dataPos = 0, dataSize = 0;
  size_t pos = 12;
  // pos never passes n, so n - pos cannot wrap around. Each round needs eight bytes for the
  // chunk's name and size; fewer left over end the walk.
  while (n - pos >= 8) {
    const uint8_t* c = d + pos;
    size_t size = Le32(c + 4);
    size_t body = pos + 8;
    // Comparing with the bytes that remain, rather than adding size to body, keeps a huge size
    // from overflowing the sum.
    if (size > n - body) {
      // A chunk that overruns the file: the file is cut short (or lies about its sizes).
      if (haveFmt && haveData) break;
      return false;
    }
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (size < 16) return false;
      tag = Le16(d + body);
      ch = Le16(d + body + 2);
      sampleRate = Le32(d + body + 4);
      align = Le16(d + body + 12);
      bits = Le16(d + body + 14);
      haveFmt = true;
    } else if (std::memcmp(c, "data", 4) == 0 && !haveData) {
      dataPos = body;
      dataSize = size;
      haveData = true;
    }
    pos = body + size;
    // Chunks are padded to an even length and the pad byte is not counted in size. A 5-byte chunk
    // at 12 has its body at 20 and ends at 25, so the next one starts at 26. A missing pad at the
    // end of the file is accepted.
    if (size & 1) {
      if (pos >= n) break;
      ++pos;
    }
  }
  if (!haveFmt || !haveData || tag != 1 || (ch != 1 && ch != 2) || (bits != 8 && bits != 16))
    return false;
  // align must match the format exactly, for example 2 * 16 / 8 = 4 for 16-bit stereo. This also
  // makes it non-zero for the division below, which drops an incomplete last frame.
  if (sampleRate < kMinRate || sampleRate > kMaxRate || align != ch * bits / 8) return false;
  size_t frames = dataSize / align;
  if (frames == 0 || frames > size_t(kMaxWavSeconds) * sampleRate) return false;
  channels = static_cast<int>(ch);
  rate = static_cast<int>(sampleRate);
  pcm.resize(frames * ch);
  const uint8_t* s = d + dataPos;
  if (bits == 8) {
    // Unsigned bytes are centred on 128: 0 becomes -1.0, 128 becomes 0 and 255 becomes about
    // 0.992.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (int(s[i]) - 128) / 128.0f;
  } else {
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(Le16(s + 2 * i)) / 32768.0f;
  }
  return true;
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection), over a page whose checksum
// field is taken as zero.
uint32_t OggPageCrc(const uint8_t* page, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      // Each table entry is the effect of one leading byte on the checksum, worked out bit by bit,
      // so the loop below can take a whole byte per step.
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
  }
  return crc;
}

// True unless the file holds valid pages of more than one logical stream (a chained or
// multiplexed file). The decoder library leaks memory on some damaged files of that kind, so
// only single-stream files reach it. Every offset is looked at, since its seeks may land
// inside another page's body.
bool SingleOggStream(const uint8_t* d, size_t n) {
  bool have = false;
  uint32_t serial = 0;
  const uint8_t* end = d + n;
  for (const uint8_t* p = d; p < end;) {
    const void* hit = std::memchr(p, 'O', size_t(end - p));
    if (!hit) break;
    const uint8_t* page = static_cast<const uint8_t*>(hit);
    // The search goes on one byte after this hit, not after the page, so that pages lying inside
    // another page's body are found too.
    p = page + 1;
    // Later hits have even less room, so the search can end here rather than go on.
    if (end - page < 27) break;
    if (std::memcmp(page, "OggS", 4) != 0) continue;
    const uint32_t s = Le32(page + 14);
    // Pages of the known stream are skipped before their checksum is worked out; only a different
    // serial number can change the answer.
    if (have && s == serial) continue;
    // Byte 26 counts the length bytes that follow the 27-byte header, and their sum is the body
    // size. Three of them holding 255, 255 and 10 give a header of 30 bytes and a body of 520.
    const size_t header = 27 + size_t(page[26]);
    if (size_t(end - page) < header) continue;
    size_t body = 0;
    for (size_t i = 27; i < header; ++i) body += page[i];
    if (size_t(end - page) < header + body) continue;
    // A chance OggS inside compressed data nearly always fails the checksum and so does not count
    // as a stream.
    if (OggPageCrc(page, header + body) != Le32(page + 22)) continue;
    if (have) return false;
    have = true;
    serial = s;
  }
  return true;
}

}  // namespace

// An Ogg Vorbis file kept compressed in memory with its decoder.
struct SampleSource::Vorbis {
  std::vector<uint8_t> file;
  size_t pos = 0;
  OggVorbis_File vf;
  bool open = false;
  ~Vorbis() {
    if (open) ov_clear(&vf);
  }

  // Follows fread: only whole items are copied and their number is returned, 0 at the end. Seek
  // keeps pos within the file, so the subtraction cannot wrap.
  static size_t Read(void* ptr, size_t size, size_t count, void* self) {
    auto* v = static_cast<Vorbis*>(self);
    if (size == 0) return 0;
    size_t items = std::min(count, (v->file.size() - v->pos) / size);
    if (items == 0) return 0;
    std::memcpy(ptr, v->file.data() + v->pos, items * size);
    v->pos += items * size;
    return items;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* v = static_cast<Vorbis*>(self);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(v->pos)
                       : whence == SEEK_END ? ogg_int64_t(v->file.size())
                                            : -1;
    // An unknown whence gives base -1 and is refused. The bounds are compared without adding base
    // and offset first, which could overflow. In a 1000-byte file, SEEK_END with -100 lands on
    // 900.
    if (base < 0 || offset < -base || offset > ogg_int64_t(v->file.size()) - base) return -1;
    v->pos = size_t(base + offset);
    return 0;
  }
  static long Tell(void* self) { return long(static_cast<Vorbis*>(self)->pos); }

  // Opens the decoder; false unless every link has the same usable rate and channel count.
  bool Open(int& channels, int& rate) {
    if (!SingleOggStream(file.data(), file.size())) return false;
    ov_callbacks cb{Read, Seek, nullptr, Tell};
    if (ov_open_callbacks(this, &vf, nullptr, 0, cb) != 0) return false;
    // Set before the checks below, so that a file they refuse still has its decoder cleared by the
    // destructor.
    open = true;
    const vorbis_info* first = ov_info(&vf, 0);
    if (!first || first->channels < 1 || first->channels > kMaxVorbisChannels ||
        first->rate < kMinRate || first->rate > kMaxRate)
      return false;
    // SampleSource::read lays out every block with one channel count and the stream resamples with
    // one rate, so a change between links would garble the sound.
    for (long i = 1; i < ov_streams(&vf); ++i) {
      const vorbis_info* link = ov_info(&vf, int(i));
      if (!link || link->channels != first->channels || link->rate != first->rate) return false;
    }
    channels = first->channels;
    rate = int(first->rate);
    return true;
  }
};

struct Access {
  static AudioDevice* OpenDevice();
  static SampleSource* OpenSource(const uint8_t* data, size_t size, std::vector<uint8_t>* owned,
                                  FileFormat format);
  static OutputStream* NewStream(AudioDevice* d, SampleSource* s) { return new OutputStream(d, s); }
  static SoundEffect* NewEffect(AudioDevice* d, std::vector<float> pcm) {
    return new SoundEffect(d, std::move(pcm));
  }
};

// ---- reference counting

void RefCounted::ref() { count_.fetch_add(1, std::memory_order_relaxed); }

void RefCounted::unref() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// ---- sources

SampleSource::~SampleSource() = default;

// Fills out with up to frames interleaved frames and returns how many were written; 0 means the
// end. A WAV is copied from pcm_, with pcmPos_ counted in frames, not floats.
int SampleSource::read(float* out, int frames) {
  if (frames <= 0) return 0;
  if (!vorbis_) {
    size_t total = pcm_.size() / channels_;
    size_t n = std::min<size_t>(frames, total - pcmPos_);
    std::copy_n(pcm_.begin() + pcmPos_ * channels_, n * channels_, out);
    pcmPos_ += n;
    return int(n);
  }
  int got = 0;
  int holes = 0;
  // ov_read_float often returns fewer frames than asked, so it is called until the request is full
  // or the data ends. The count of holes is per call: the 64th one ends the read, so damaged data
  // cannot keep the loop busy for long.
  while (got < frames) {
    float** pcm = nullptr;
    int link = 0;
    long n = ov_read_float(&vorbis_->vf, &pcm, frames - got, &link);
    if (n == OV_HOLE && ++holes < 64) continue;  // a gap in the data: go on after it
    if (n <= 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels_; ++c) out[(got + i) * channels_ + c] = pcm[c][i];
    got += int(n);
  }
  return got;
}

void SampleSource::reset() {
  pcmPos_ = 0;
  if (vorbis_) ov_pcm_seek(&vorbis_->vf, 0);
}

SampleSource* Access::OpenSource(const uint8_t* data, size_t size, std::vector<uint8_t>* owned,
                                 FileFormat format) {
  // Data with neither signature keeps FF_AUTODETECT, matches no branch below and is refused.
  if (format == FF_AUTODETECT) {
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) format = FF_WAV;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) format = FF_OGG;
  }
  auto* s = new SampleSource;
  bool ok = false;
  if (format == FF_WAV) {
    ok = size <= kMaxWavBytes && ParseWav(data, size, s->channels_, s->rate_, s->pcm_);
  } else if (format == FF_OGG && size <= kMaxOggBytes) {
    s->vorbis_ = std::make_unique<SampleSource::Vorbis>();
    // With owned given, the compressed bytes are moved instead of copied, and data, which points
    // into them, is not used afterwards. A WAV leaves owned alone, since its samples are
    // converted.
    if (owned)
      s->vorbis_->file = std::move(*owned);
    else
      s->vorbis_->file.assign(data, data + size);
    ok = s->vorbis_->Open(s->channels_, s->rate_);
  }
  if (!ok) {
    delete s;
    return nullptr;
  }
  return s;
}

// ---- the mix bus's limiter

// A look-ahead peak limiter over both channels at once. Each frame over the threshold needs the
// gain that brings its peak just under it. The gain the delayed frame gets is the mean of kBox
// stages, each the lowest need seen over the look-ahead and a hold after it, rising again after
// the hold by at most kRelease a frame. Every stage the mean takes covers the delayed frame, so
// the gain never exceeds what that frame needs and the output stays under the threshold. The
// mean eases the gain down over the look-ahead (no click), the hold keeps it steady through the
// cycles of a low tone (no ripple), and the release, 1 dB a millisecond, brings it back to
// exactly 1.0 some tens of milliseconds after the last peak.
struct AudioDevice::Limiter {
  static constexpr int kDelay = kLimiterDelayFrames;
  static constexpr int kBox = kDelay;  // at most kDelay + 1 stages cover the delayed frame
  static constexpr int kWindow = 512;  // look-ahead and a 10.1 ms hold, in frames
  static constexpr int kChunk = 256;   // frames worked on in one pass
  static constexpr float kRelease = 1.00261415f;  // 10^(1 dB / 20 / 44.1 frames)
  // What a peak is brought down to: a hair under the threshold, so that rounding in the gain
  // and the product never lifts a sample over it.
  static constexpr float kCeiling = kLimiterThreshold * 0.9999f;
  static_assert((kDelay & (kDelay - 1)) == 0 && (kWindow & (kWindow - 1)) == 0);
  static_assert(kBox <= kDelay + 1 && kWindow > kDelay && kWindow % kChunk == 0);

  Limiter() {
    std::fill_n(box, kBox, 1.0f);
    clearWindow();
  }
  void process(float* x, int frames);
  void clearLowest() { lowest = 1.0f; }

 private:
  void limit(float* x, int n);
  void makeSuffix();
  // Every need in the window is 1 and so is every stage: nothing to do but delay.
  bool resting() const { return sinceOver >= kWindow && sinceBelow >= kBox; }
  void clearWindow() {
    std::fill_n(segment, kWindow, 1.0f);
    std::fill_n(suffix, kWindow + 1, 1.0f);
    prefix = 1.0f;
  }

 public:
  float lowest = 1.0f;

 private:
  // The last kDelay input frames, oldest first.
  float delay[2 * kDelay] = {};
  // The lowest need over the window, with no branch on the sound: the window is cut at multiples
  // of kWindow frames into the part in the segment under way (its lowest need so far, prefix)
  // and the rest of the segment before (the lowest from each of its frames to its end, suffix,
  // made when that segment ended).
  float segment[kWindow];
  float suffix[kWindow + 1];  // the last one stays 1: a window that is one whole segment
  float prefix = 1.0f;
  unsigned at = 0;  // the next frame's place in its segment
  float released = 1.0f;
  // The last kBox stages, oldest at boxPos, and their sum.
  float box[kBox];
  unsigned boxPos = 0;
  double boxSum = kBox;
  // Frames since a need or a stage was below 1 (counted up to a bound).
  int sinceOver = kWindow, sinceBelow = kBox;
  bool windowStale = false;  // frames went by the fast way and the window was not kept
};

namespace {
// True when a sample's magnitude is over the limiter's threshold; eight lanes at a time, so that
// the compiler keeps no chain of comparisons.
bool OverThreshold(const float* x, size_t n) {
  float lane[8] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t k = 0; k < 8; ++k) lane[k] = std::max(lane[k], std::fabs(x[i + k]));
  for (; i < n; ++i) lane[0] = std::max(lane[0], std::fabs(x[i]));
  float peak = 0.0f;
  for (float v : lane) peak = std::max(peak, v);
  return peak > kLimiterThreshold;
}

// out = the kDelay frames held followed by the first n - kDelay of in, and held = the last
// kDelay frames of in (n >= kDelay, stereo); in and out may be the same.
void Delay(float* held, const float* in, float* out, int n) {
  constexpr int d = kLimiterDelayFrames;
  float keep[2 * d];
  std::copy_n(in + 2 * (n - d), 2 * d, keep);
  std::copy_backward(in, in + 2 * (n - d), out + 2 * n);
  std::copy_n(held, 2 * d, out);
  std::copy_n(keep, 2 * d, held);
}
}  // namespace

// The lowest need from each frame of the segment just ended to its end: within each run of 64
// frames first (eight runs side by side), then with the lowest of the runs after it.
void AudioDevice::Limiter::makeSuffix() {
  constexpr int kRun = 64, kRuns = kWindow / kRun;
  float* const s = suffix;
  for (int r = 0; r < kRuns; ++r) s[r * kRun + kRun - 1] = segment[r * kRun + kRun - 1];
  for (int k = kRun - 2; k >= 0; --k)
    for (int r = 0; r < kRuns; ++r)
      s[r * kRun + k] = std::min(segment[r * kRun + k], s[r * kRun + k + 1]);
  float later = 1.0f;
  for (int r = kRuns - 1; r >= 0; --r) {
    const float first = s[r * kRun];
    for (int k = 0; k < kRun; ++k) s[r * kRun + k] = std::min(s[r * kRun + k], later);
    later = std::min(later, first);
  }
}

void AudioDevice::Limiter::process(float* x, int frames) {
  if (resting() && !OverThreshold(x, size_t(frames) * 2)) {
    // Nothing to bring down: the frames only pass through the delay.
    if (frames >= kDelay) {
      Delay(delay, x, x, frames);
    } else {
      float both[4 * kDelay];
      std::copy_n(delay, 2 * kDelay, both);
      std::copy_n(x, 2 * frames, both + 2 * kDelay);
      std::copy_n(both, 2 * frames, x);
      std::copy_n(both + 2 * frames, 2 * kDelay, delay);
    }
    at = (at + unsigned(frames)) & (kWindow - 1);
    windowStale = true;
    return;
  }
  if (windowStale) {
    clearWindow();  // every need in the window was 1
    windowStale = false;
  }
  // In pieces that end where the segments do, so that a segment starts only at a piece's start.
  for (int done = 0; done < frames;) {
    const int n = std::min({frames - done, kChunk, int(kWindow - at)});
    limit(x + 2 * done, n);
    done += n;
  }
}

// One piece, in passes: the needs, the stages and gains (the only work that goes frame after
// frame), then the delayed frames times their gains. No branch depends on the sound, and the
// passes but the second are simple enough for the compiler to do several frames at once.
void AudioDevice::Limiter::limit(float* x, int n) {
  // The frames held and the new ones after them, with silence up to a whole number of eights,
  // so that the passes over them run in eights.
  const int m = (n + 7) & ~7;
  float in[2 * (kDelay + kChunk)], peak[kChunk], need[kChunk], gain[2 * kChunk];
  std::copy_n(delay, 2 * kDelay, in);
  float* const fresh = in + 2 * kDelay;
  std::copy_n(x, 2 * n, fresh);
  std::fill(fresh + 2 * n, fresh + 2 * m, 0.0f);
  std::copy_n(fresh + 2 * n - 2 * kDelay, 2 * kDelay, delay);
  for (int i = 0; i < m; ++i)
    peak[i] = std::max(std::fabs(fresh[2 * i]), std::fabs(fresh[2 * i + 1]));
  for (int i = 0; i < m; ++i) need[i] = kCeiling / peak[i];  // silence gives infinity
  for (int i = 0; i < m; ++i) need[i] = peak[i] > kLimiterThreshold ? need[i] : 1.0f;
  if (at == 0) {
    makeSuffix();
    prefix = 1.0f;
  }
  std::copy_n(need, n, segment + at);
  const float* later = suffix + at + 1;
  float pre = prefix, rel = released;
  double sum = boxSum;
  unsigned bp = boxPos;
  auto stage = [&](int i, float r) {
    const float old = box[bp];
    box[bp] = r;
    bp = (bp + 1) & (kBox - 1);
    sum += double(r) - double(old);
    gain[2 * i] = gain[2 * i + 1] = float(sum / kBox);
  };
  // Two frames a step: the second stage comes from the stage before the pair too, so the chain
  // from step to step is one product and one minimum. The needs are at most 1, and so is every
  // stage.
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const float pre0 = std::min(pre, need[i]);
    pre = std::min(pre0, need[i + 1]);
    const float held0 = std::min(pre0, later[i]), held1 = std::min(pre, later[i + 1]);
    const float first = std::min(held0, rel * kRelease);
    rel = std::min(std::min(held1, held0 * kRelease), rel * (kRelease * kRelease));
    stage(i, first);
    stage(i + 1, rel);
  }
  for (; i < n; ++i) {
    pre = std::min(pre, need[i]);
    rel = std::min(std::min(pre, later[i]), rel * kRelease);
    stage(i, rel);
  }
  at = (at + unsigned(n)) & (kWindow - 1);
  prefix = pre;
  released = rel;
  boxPos = bp;
  int last = n - 1;
  while (last >= 0 && need[last] == 1.0f) --last;
  sinceOver = last >= 0 ? n - 1 - last : std::min(sinceOver + n, kWindow);
  sinceBelow = 0;  // the box holds the last kBox stages
  while (sinceBelow < kBox && box[(bp - 1 - unsigned(sinceBelow)) & (kBox - 1)] == 1.0f)
    ++sinceBelow;
  // Once every stage is back at 1 the sum is kBox give or take a rounding far under a float's
  // last bit, so the gain is exactly 1.0; here the sum is set right.
  boxSum = sinceBelow >= kBox ? double(kBox) : sum;

  std::fill(gain + 2 * n, gain + 2 * m, 1.0f);
  for (i = 0; i < 2 * m; ++i) in[i] *= gain[i];
  std::copy_n(in, 2 * n, x);
  float lane[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (i = 0; i < 2 * m; i += 8)
    for (int k = 0; k < 8; ++k) lane[k] = std::min(lane[k], gain[i + k]);
  for (float v : lane) lowest = std::min(lowest, v);
}

// ---- device

namespace {
// SDL gives the length in bytes while mix counts frames: with two float channels, 4096 bytes are
// 512 frames.
void SdlCallback(void* self, Uint8* stream, int len) {
  static_cast<AudioDevice*>(self)->mix(reinterpret_cast<float*>(stream),
                                       len / int(sizeof(float) * kDeviceChannels));
}
}  // namespace

AudioDevice* Access::OpenDevice() {
  auto* d = new AudioDevice;
  if (g_pulled) {
    d->pulled_ = true;
    d->bufferFrames_ = 512;
    return d;
  }
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_F32SYS;
  want.channels = kDeviceChannels;
  want.samples = 512;  // 11.6 ms per buffer
  want.callback = SdlCallback;
  want.userdata = d;
  auto tryOpen = [&]() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals stay the program's
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec have{};
    // The last argument allows no changes, so SDL converts to the requested rate, format and
    // channels itself and mix can rely on them.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      // Balances the SDL_InitSubSystem above; after a success that is left to the device's
      // destructor.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    d->sdlDevice_ = id;
    d->bufferFrames_ = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    d->driver_ = driver ? driver : "";
    return true;
  };
  if (!tryOpen()) {
    // No sound card: the game goes on in silence on the driver that needs none.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool ok = tryOpen();
    // The forced driver applies to this one attempt, and a later open tries the real ones again.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
      delete d;
      return nullptr;
    }
  }
  // SDL opens devices paused; from here on the callback may run on its own thread, so d must be
  // complete by now.
  SDL_PauseAudioDevice(d->sdlDevice_, 0);
  return d;
}

AudioDevice::AudioDevice() : limiter_(std::make_unique<Limiter>()) {}

AudioDevice::~AudioDevice() {
  if (sdlDevice_) {
    SDL_CloseAudioDevice(sdlDevice_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::mix(float* out, int frames) {
  if (frames <= 0) return;
  const size_t samples = size_t(frames) * kDeviceChannels;
  std::fill_n(out, samples, 0.0f);
  std::lock_guard<std::mutex> hold(lock_);
  for (OutputStream* s : streams_) s->mixInto(out, frames);
  std::erase_if(streams_, [](OutputStream* s) { return !s->playing_; });
  for (EffectVoice& v : voices_) {
    const std::vector<float>& pcm = v.owner->pcm_;
    const size_t n = std::min(samples, pcm.size() - v.pos);
    AddScaled(out, pcm.data() + v.pos, v.volume, n);
    v.pos += n;
  }
  std::erase_if(voices_, [](const EffectVoice& v) { return v.pos >= v.owner->pcm_.size(); });
  limiter_->clearLowest();
  if (g_limiter) {
    limiter_->process(out, frames);
  } else {
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
}

float AudioDevice::limiterGain() {
  std::lock_guard<std::mutex> hold(lock_);
  return limiter_->lowest;
}

// The volume is copied into the voice, so a later setVolume affects new plays but not those
// already sounding. When all 256 places are taken, the voice with the lowest start number is
// overwritten in place.
void AudioDevice::startVoice(const SoundEffect* owner, float volume) {
  std::lock_guard<std::mutex> hold(lock_);
  EffectVoice v{owner, 0, volume, started_++};
  if (voices_.size() < kMaxVoices) {
    voices_.push_back(v);
    return;
  }
  auto oldest = std::min_element(voices_.begin(), voices_.end(),
                                 [](auto& a, auto& b) { return a.started < b.started; });
  *oldest = v;
}

void AudioDevice::stopVoices(const SoundEffect* owner) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(voices_, [owner](const EffectVoice& v) { return v.owner == owner; });
}

// ---- streams

OutputStream::OutputStream(AudioDevice* device, SampleSource* source)
    : device_(device), source_(source) {
  raw_.resize(size_t(kReadFrames) * source->channels());
}

// The stream must leave the list before its members go away. Taking the lock also waits for a mix
// that may be using it.
OutputStream::~OutputStream() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  std::erase(device_->streams_, this);
}

// A stream that ran to its end starts again from the beginning, whereas a stopped one goes on
// where it was. The check of playing_ keeps it from entering the list twice and being mixed
// double.
void OutputStream::play() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  if (ended_) restart();
  if (!playing_) {
    playing_ = true;
    device_->streams_.push_back(this);
  }
}

void OutputStream::stop() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  if (playing_) {
    playing_ = false;
    std::erase(device_->streams_, this);
  }
}

bool OutputStream::isPlaying() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  return playing_;
}

void OutputStream::reset() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  restart();
}

void OutputStream::setRepeat(bool repeat) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  repeat_ = repeat;
  // A short sound may have been decoded to its end already: go on into its start.
  if (repeat_) sourceEnded_ = false;
}

void OutputStream::setVolume(float volume) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  volume_ = ClampVolume(volume);
}

float OutputStream::getVolume() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  return volume_;
}

// Needs the device's lock held, and must not take it, as std::mutex is not recursive. playing_ is
// left alone, so a reset during play goes on from the start.
void OutputStream::restart() {
  source_->reset();
  ahead_.clear();
  head_ = 0;
  rawCount_ = rawPos_ = 0;
  frac_ = 0;
  primed_ = false;
  sourceEnded_ = false;
  ended_ = false;
  // The start is decoded now, so the first mix after a play has it at once.
  fill(kAheadFrames);
}

// Makes sure raw_ holds at least one unread frame. The source is rewound once only, so a repeating
// source that yields nothing reports false instead of looping forever.
bool OutputStream::refillRaw() {
  if (rawPos_ < rawCount_) return true;
  rawPos_ = 0;
  rawCount_ = size_t(source_->read(raw_.data(), kReadFrames));
  if (rawCount_ == 0 && repeat_) {
    // The end leads straight back into the start.
    source_->reset();
    rawCount_ = size_t(source_->read(raw_.data(), kReadFrames));
  }
  return rawCount_ > 0;
}

bool OutputStream::nextSourceFrame(float frame[2]) {
  if (!refillRaw()) return false;
  const int ch = source_->channels();
  const float* p = raw_.data() + rawPos_ * ch;
  frame[0] = p[0];
  frame[1] = ch > 1 ? p[1] : p[0];
  ++rawPos_;
  return true;
}

// Decodes until ahead_ holds want stereo frames or the source ends. head_ counts floats already
// played, which are dropped first. At equal rates a whole decoded run is added, so ahead_ may end
// up longer than asked.
void OutputStream::fill(size_t want) {
  if (head_ > 0) {
    ahead_.erase(ahead_.begin(), ahead_.begin() + head_);
    head_ = 0;
  }
  const int rate = source_->rate();
  const int ch = source_->channels();
  while (!sourceEnded_ && ahead_.size() < want * kDeviceChannels) {
    if (rate == kDeviceRate) {
      // Same rate: whole decoded runs go over, made stereo.
      if (!refillRaw()) {
        sourceEnded_ = true;
        break;
      }
      const size_t n = rawCount_ - rawPos_;
      const size_t at = ahead_.size();
      ahead_.resize(at + n * kDeviceChannels);
      const float* src = raw_.data() + rawPos_ * ch;
      float* dst = ahead_.data() + at;
      if (ch == 2) {
        std::copy_n(src, n * 2, dst);
      } else {
        for (size_t i = 0; i < n; ++i) {
          dst[2 * i] = src[i * ch];
          dst[2 * i + 1] = src[i * ch + (ch > 1 ? 1 : 0)];
        }
      }
      rawPos_ = rawCount_;
      continue;
    }
    // Linear interpolation between the two source frames around the output position.
    if (!primed_) {
      if (!nextSourceFrame(prev_)) {
        sourceEnded_ = true;
        break;
      }
      primed_ = true;
      haveNext_ = false;
      frac_ = 0;
    }
    bool more = true;
    // Moves the pair of source frames on until the output position lies between them. A 22050 Hz
    // source on a 44100 Hz device steps by 0.5: frac_ goes 0, 0.5, 1.0, and at 1.0 next_ becomes
    // prev_ and frac_ returns to 0. A source faster than the device can pass several frames in one
    // go.
    while (more && (!haveNext_ || frac_ >= 1.0)) {
      if (haveNext_) {
        frac_ -= 1.0;
        std::copy_n(next_, 2, prev_);
        haveNext_ = false;
      }
      more = haveNext_ = nextSourceFrame(next_);
    }
    if (!more) {
      // prev_ and frac_ survive here, so when setRepeat clears sourceEnded_ the next frame fetched
      // is the source's first and the end blends into the start.
      sourceEnded_ = true;
      break;
    }
    const float t = float(frac_);
    ahead_.push_back(prev_[0] + (next_[0] - prev_[0]) * t);
    ahead_.push_back(prev_[1] + (next_[1] - prev_[1]) * t);
    frac_ += double(rate) / kDeviceRate;
  }
}

void OutputStream::mixInto(float* out, int frames) {
  fill(size_t(frames) + kAheadFrames);
  const size_t avail = (ahead_.size() - head_) / kDeviceChannels;
  const size_t n = std::min(avail, size_t(frames));
  AddScaled(out, ahead_.data() + head_, volume_, n * kDeviceChannels);
  head_ += n * kDeviceChannels;
  // fill has already asked for more than this, so a shortfall means the source is over. ended_
  // makes the next play restart it.
  if (n < size_t(frames)) {
    // Played to its end (no repeat, or nothing more to decode).
    playing_ = false;
    ended_ = true;
  }
}

// ---- effects

SoundEffect::SoundEffect(AudioDevice* device, std::vector<float> pcm)
    : device_(device), pcm_(std::move(pcm)) {}

// Voices point at this effect and its samples, so they are removed, under the device's lock,
// before pcm_ is destroyed.
SoundEffect::~SoundEffect() { device_->stopVoices(this); }

void SoundEffect::play() { device_->startVoice(this, volume_); }

void SoundEffect::stop() { device_->stopVoices(this); }

void SoundEffect::setVolume(float volume) { volume_ = ClampVolume(volume); }

}  // namespace audiere

using namespace audiere;

void SetPulledAudioDevice(bool on) { g_pulled = on; }

void SetMixLimiter(bool on) { g_limiter = on; }

AudioDevice* AdrOpenDevice(const char* name, const char* parameters) {
  std::string_view n = name ? name : "";
  std::string_view p = parameters ? parameters : "";
  if (!(n == "directsound" || n == "autodetect" || n.empty()) || !p.empty()) return nullptr;
  return Access::OpenDevice();
}

SampleSource* OpenSampleSourceFromMemory(const void* data, size_t size, FileFormat format) {
  if (!data && size) return nullptr;
  // A null pointer with size 0 is replaced by a valid address, so the decoders' memory calls get
  // no null; they then refuse the empty input. Accepted data is copied or converted, so the
  // caller's buffer is free again on return.
  static const uint8_t kNone = 0;
  return Access::OpenSource(data ? static_cast<const uint8_t*>(data) : &kNone, size, nullptr,
                            format);
}

SampleSource* AdrOpenSampleSource(std::string_view filename, FileFormat format) {
  std::string_view file = SoundFileName(filename);
  if (file.empty()) return nullptr;
  std::vector<uint8_t> bytes;
  // The format is not known yet, so the larger limit applies here and OpenSource checks the one
  // that fits.
  if (!ReadSoundFile(file, std::max(kMaxOggBytes, kMaxWavBytes), bytes)) return nullptr;
  return Access::OpenSource(bytes.data(), bytes.size(), &bytes, format);
}

OutputStream* AdrOpenSound(AudioDevice* device, SampleSource* source, int streaming) {
  // Takes a reference for the length of the call, so a source that nobody else holds is released
  // when the request is refused.
  RefPtr<SampleSource> hold(source);
  if (!device || !source || (streaming != 0 && streaming != 1)) return nullptr;
  return Access::NewStream(device, source);
}

SoundEffect* AdrOpenSoundEffect(AudioDevice* device, SampleSource* source, int type) {
  RefPtr<SampleSource> hold(source);
  if (!device || !source || type != MULTIPLE) return nullptr;
  // The whole source, converted once to the device's rate and to stereo.
  const int ch = source->channels();
  const int rate = source->rate();
  std::vector<float> native;
  std::vector<float> chunk(size_t(kReadFrames) * ch);
  // The source may have been read from before, so it is rewound to take in the whole sound, and
  // rewound again afterwards for its next user.
  source->reset();
  while (int n = source->read(chunk.data(), kReadFrames))
    native.insert(native.end(), chunk.begin(), chunk.begin() + size_t(n) * ch);
  source->reset();
  const size_t frames = native.size() / ch;
  if (frames == 0) return nullptr;
  auto at = [&](size_t i, int c) { return native[i * ch + (ch > 1 ? c : 0)]; };
  // Rounds up so the tail is kept, in 64 bits so the product cannot overflow. With a 44100 Hz
  // device, 100 frames at 22050 Hz become 200.
  const size_t outFrames =
      rate == kDeviceRate ? frames : (uint64_t(frames) * kDeviceRate + rate - 1) / rate;
  std::vector<float> pcm(outFrames * kDeviceChannels);
  for (size_t j = 0; j < outFrames; ++j) {
    double t = double(j) * rate / kDeviceRate;
    // Both indices stop at the last frame. In that example j = 199 gives t = 99.5, so i and k are
    // both 99 and the last sample is simply held.
    size_t i = std::min(size_t(t), frames - 1);
    float f = float(t - double(i));
    size_t k = std::min(i + 1, frames - 1);
    for (int c = 0; c < kDeviceChannels; ++c)
      pcm[j * 2 + c] = rate == kDeviceRate ? at(j, c) : at(i, c) + (at(k, c) - at(i, c)) * f;
  }
  return Access::NewEffect(device, std::move(pcm));
}
