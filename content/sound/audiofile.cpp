// Reading and writing the sound files, and measuring what they hold.
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "sound/dsp.h"
#include "sound/sound.h"

namespace content::sound {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
// Low half first, so the four bytes come out little-endian as RIFF requires: 0x01020304 is stored
// as 04 03 02 01.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// The top byte is widened to unsigned before the shift, because as an int a value of 128 or more
// would run into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Read cursor over a caller's byte vector, which it does not own and which must outlive it. pos
// stays within 0 to size, and MemRead relies on that when it subtracts.
struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

// Behaves like fread: copies what is left when the request is too large and returns whole items,
// so 0 marks the end of the data.
size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  size_t want = size * n, left = m->bytes->size() - m->pos;
  size_t take = std::min(want, left);
  if (take) std::memcpy(ptr, m->bytes->data() + m->pos, take);
  m->pos += take;
  return size ? take / size : 0;
}
// A target outside the data is refused and leaves pos unchanged; exactly one past the last byte is
// allowed, since seeking to the end is how the length is found.
int MemSeek(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes->size();
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<Memory*>(src)->pos); }

}  // namespace

std::vector<uint8_t> WavBytes(const std::vector<float>& mono) {
  std::vector<uint8_t> b;
  b.reserve(44 + mono.size() * 2);
  uint32_t data = static_cast<uint32_t>(mono.size() * 2);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes less 8, plus
  // the samples.
  Put32(b, 36 + data);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data);
  for (float x : mono) {
    // Clamping comes before scaling, so loud input saturates instead of wrapping in 16 bits. The
    // scale is 32767 but DecodeWav divides by 32768, so 1.0 reads back as about 0.99997.
    long v = std::lround(std::clamp(static_cast<double>(x), -1.0, 1.0) * 32767.0);
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return b;
}

// Walks the chunks in file order and stops at the first data chunk. Malformed or unsupported input
// gives an empty result rather than an exception.
Decoded DecodeWav(const std::vector<uint8_t>& b) {
  Decoded d;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
    return d;
  size_t pos = 12;
  int channels = 0, rate = 0, bits = 0, format = 0;
  while (pos + 8 <= b.size()) {
    uint32_t size = Get32(b.data() + pos + 4);
    const uint8_t* body = b.data() + pos + 8;
    // The loop condition guarantees pos + 8 fits, so this subtraction cannot wrap, and every later
    // read from body stays inside the buffer.
    if (size > b.size() - pos - 8) return Decoded{};
    if (!std::memcmp(b.data() + pos, "fmt ", 4) && size >= 16) {
      format = Get16(body);
      channels = Get16(body + 2);
      rate = static_cast<int>(Get32(body + 4));
      bits = Get16(body + 14);
    } else if (!std::memcmp(b.data() + pos, "data", 4)) {
      // format is still 0 if no usable fmt chunk came first, so a data chunk ahead of it is
      // rejected here too.
      if (format != 1 || bits != 16 || channels < 1) return Decoded{};
      d.rate = rate;
      d.channels = channels;
      for (uint32_t i = 0; i + 1 < size; i += 2)
        d.samples.push_back(static_cast<int16_t>(Get16(body + i)) / 32768.0f);
      return d;
    }
    // Chunks are padded to an even length that the size field does not count: a 5-byte chunk
    // advances pos by 14.
    pos += 8 + size + (size & 1);
  }
  return Decoded{};
}

// Takes left and right samples alternately; an unpaired last sample is ignored. The libvorbis
// objects are C structs without destructors, so each must be cleared by hand.
std::vector<uint8_t> OggBytes(const std::vector<float>& interleaved, uint32_t serial) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the Vorbis encoder refused its settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, static_cast<int>(serial));
  auto page = [&](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) page(og);
  // Moves every block the encoder has ready through analysis and bitrate management into the Ogg
  // stream. It must run after each write; pageout holds packets back until a page is worth
  // emitting.
  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) page(og);
      }
    }
  };
  // With 10000 samples there are 5000 frames, sent as chunks of 4096 and 904.
  const size_t frames = interleaved.size() / 2;
  const size_t chunk = 4096;
  for (size_t at = 0; at < frames; at += chunk) {
    size_t n = std::min(chunk, frames - at);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      buf[0][i] = interleaved[2 * (at + i)];
      buf[1][i] = interleaved[2 * (at + i) + 1];
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero frames signals the end of input, so the encoder releases its remaining blocks and
  // marks the last packet; the flush after the drain then emits any partly filled page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) page(og);
  // Torn down in reverse order of dependence: the block uses the DSP state, which in turn uses vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

Decoded DecodeOgg(const std::vector<uint8_t>& bytes) {
  Decoded d;
  Memory m{&bytes, 0};
  // The close callback is null because the bytes belong to the caller.
  ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return d;
  vorbis_info* vi = ov_info(&vf, -1);
  d.rate = static_cast<int>(vi->rate);
  d.channels = vi->channels;
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  // The total only sizes the reservation; the loop below decides how many samples there really
  // are.
  if (total > 0) d.samples.reserve(static_cast<size_t>(total) * d.channels);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    // A negative count means a gap or damaged data, and everything decoded so far is dropped so
    // that a partial sound is not mistaken for a whole one.
    if (n < 0) {
      ov_clear(&vf);
      return Decoded{};
    }
    if (n == 0) break;
    size_t at = d.samples.size();
    d.samples.resize(at + static_cast<size_t>(n) * d.channels);
    float* out = d.samples.data() + at;
    for (int c = 0; c < d.channels; ++c) {
      const float* in = pcm[c];
      // The decoder returns one array per channel, woven here into frames: in stereo, frame 3 of
      // channel 1 lands at out[7].
      for (long i = 0; i < n; ++i) out[i * d.channels + c] = in[i];
    }
  }
  ov_clear(&vf);
  return d;
}

double PeakOf(const Decoded& d) {
  const float* x = d.samples.data();
  float p = 0;
  for (size_t i = 0, n = d.samples.size(); i < n; ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// Averages the squares over all channels together. A constant 0.5 gives about -6 dB; empty or
// silent input gives -200 in place of minus infinity.
double RmsDbOf(const Decoded& d) {
  const size_t n = d.samples.size();
  if (n == 0) return -200;
  const float* x = d.samples.data();
  double s = 0;
  for (size_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
  s /= static_cast<double>(n);
  return s > 0 ? 10 * std::log10(s) : -200;
}

// Pairs the jump from the last frame back to the first with the 99.9th percentile of the jumps
// inside the sound, so a click at the loop point can be judged against the sound's own movement.
// Each jump is the largest over the channels.
Seam SeamOf(const Decoded& d) {
  const size_t n = d.Frames();
  const int c = d.channels;
  if (n < 2) return {0, 0};
  const float* x = d.samples.data();
  auto step = [&](size_t a, size_t b) {
    float m = 0;
    for (int k = 0; k < c; ++k) m = std::max(m, std::fabs(x[b * c + k] - x[a * c + k]));
    return m;
  };
  // The percentile from a fine histogram of the steps (they lie in [0, 2]); the bin's
  // upper edge errs on the generous side by at most 1/32768.
  constexpr int kBins = 65536;
  std::vector<uint32_t> hist(kBins, 0);
  uint32_t* h = hist.data();
  for (size_t i = 0; i + 1 < n; ++i) {
    float m = 0;
    for (int k = 0; k < c; ++k) m = std::max(m, std::fabs(x[(i + 1) * c + k] - x[i * c + k]));
    // A step of 0.5 falls in bin 16384; the clamp keeps a step of 2 or more in the last bin.
    ++h[std::min(static_cast<int>(m * (kBins / 2)), kBins - 1)];
  }
  // For 10001 frames there are 10000 steps and want is 9990, so the search stops at the bin
  // holding the 9991st smallest. want is below the number of steps, so the search ends inside the
  // histogram.
  const uint64_t want = static_cast<uint64_t>(n - 1) * 999 / 1000;
  uint64_t seen = 0;
  int bin = 0;
  for (; bin < kBins; ++bin) {
    seen += hist[bin];
    if (seen > want) break;
  }
  return {step(n - 1, 0), (bin + 1) / (kBins / 2.0)};
}

}  // namespace content::sound
