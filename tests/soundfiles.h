#pragma once
// Sound files made in the tests: PCM WAV bytes, sine tones, and a scratch game folder with a
// snd/ subfolder that becomes the working folder while it lives.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace soundfiles {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// A RIFF WAVE file with PCM samples (interleaved; 8-bit samples are 0..255, 16-bit signed).
inline std::vector<uint8_t> MakeWav(int channels, int rate, int bits,
                                    const std::vector<int>& samples) {
  std::vector<uint8_t> data;
  for (int s : samples) {
    if (bits == 8)
      data.push_back(uint8_t(s));
    else
      Put16(data, uint16_t(int16_t(s)));
  }
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, uint32_t(4 + 8 + 16 + 8 + data.size()));
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(channels));
  Put32(b, uint32_t(rate));
  Put32(b, uint32_t(rate * channels * bits / 8));
  Put16(b, uint32_t(channels * bits / 8));
  Put16(b, uint32_t(bits));
  PutTag(b, "data");
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 16-bit mono WAV holding one constant value, handy for exact mixing checks.
inline std::vector<uint8_t> ConstantWav(int value, int frames) {
  return MakeWav(1, 44100, 16, std::vector<int>(size_t(frames), value));
}

// Interleaved float frames of a sine tone (the same on every channel).
inline std::vector<float> Sine(double hz, int rate, int channels, size_t frames, float amp) {
  std::vector<float> f(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      f[i * channels + c] = amp * float(std::sin(2 * M_PI * hz * double(i) / rate));
  return f;
}

// A scratch game folder: tmp/<unique>/snd/, the working folder until destroyed.
class GameFolder {
 public:
  GameFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnwick-sound-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directory(root_ / "snd");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  ~GameFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(root_);
  }
  // Writes bytes as snd/<name>.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / "snd" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_, old_;
};

}  // namespace soundfiles
