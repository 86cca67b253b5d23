#pragma once
// The game's songs and sound effects: our own sequencer and synthesiser renders every
// file of snd/, and the same module checks what it wrote. Tests call these directly.
#include <cstdint>
#include <string>
#include <vector>

namespace content::sound {

// The sixteen songs, in the order the game registers them.
const std::vector<std::string>& SongFiles();
// The twenty-five effects, in the game's load order.
const std::vector<std::string>& EffectFiles();

// Renders a song as interleaved 44.1 kHz stereo float, exactly one loop long (its end
// continues into its start). Throws std::invalid_argument for an unknown name.
std::vector<float> RenderSong(const std::string& file);

// Renders an effect as 44.1 kHz mono float, peaking near -3 dBFS, starting and ending
// at silence. Throws std::invalid_argument for an unknown name.
std::vector<float> RenderEffect(const std::string& file);

// Lengths an effect must keep, in seconds, so it fits where the game plays it.
struct EffectLimits {
  double minSeconds;
  double maxSeconds;
};
EffectLimits LimitsOf(const std::string& effectFile);

// 16-bit PCM mono WAV bytes of a float signal (rounded, clamped).
std::vector<uint8_t> WavBytes(const std::vector<float>& mono);

// Ogg Vorbis bytes (quality about 0.4) of interleaved stereo, with a fixed serial number
// and no date or tool tag, so equal input gives equal bytes.
std::vector<uint8_t> OggBytes(const std::vector<float>& interleaved, uint32_t serial);

// A decoded sound file: samples interleaved, as floats in [-1, 1].
struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
  size_t Frames() const { return channels ? samples.size() / channels : 0; }
  double Seconds() const { return rate ? static_cast<double>(Frames()) / rate : 0.0; }
};
// Reads an Ogg Vorbis file (or memory) back; empty result when it does not decode.
Decoded DecodeOgg(const std::vector<uint8_t>& bytes);
// Reads a 16-bit PCM WAV back; empty result when it is not one.
Decoded DecodeWav(const std::vector<uint8_t>& bytes);

// Properties the generator checks on what it wrote.
double PeakOf(const Decoded& d);
double RmsDbOf(const Decoded& d);
// The jump from the last frame to the first, and the 99.9th percentile of the jumps
// between neighbouring frames over the whole file (the waveform's normal large step).
struct Seam {
  double jump;
  double normalStep;
};
Seam SeamOf(const Decoded& d);

// Returns an empty string when a song file is fine, else what is wrong with it.
std::string CheckSong(const std::string& file, const Decoded& d);
// Likewise for an effect.
std::string CheckEffect(const std::string& file, const Decoded& d);

// Writes snd/ under gameDir: every song and effect, checked; throws on a failed check.
void GenerateSounds(const std::string& gameDir);

}  // namespace content::sound
