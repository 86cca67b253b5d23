// Writes snd/: the songs are rendered and encoded in parallel, every file is decoded
// again and checked, and any failed check stops the generator.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "generator.h"
#include "sound/dsp.h"
#include "sound/sound.h"

namespace content::sound {

namespace {

// Decibels relative to full scale: 1.0 gives 0 and 0.5 about -6.02. Silence has no logarithm, so
// it reads as -200 and the limits and printed lines still get a finite number.
double Db(double linear) { return linear > 0 ? 20 * std::log10(linear) : -200; }

// Counts only the calling thread's CPU time, so a song's cost leaves out the time its thread
// waits. Only differences mean anything, and both readings must come from the same thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Collects each broken limit in one string, so a single run reports them all. A wrong format
// returns early, as does the empty result of a file that did not decode, since its rate is 0.
std::string CheckSong(const std::string& file, const Decoded& d) {
  std::ostringstream why;
  if (d.rate != kRate || d.channels != 2) {
    why << file << ": not 44.1 kHz stereo";
    return why.str();
  }
  double sec = d.Seconds(), peak = PeakOf(d), rms = RmsDbOf(d);
  Seam seam = SeamOf(d);
  if (sec < 60 || sec > 150) why << file << ": " << sec << " s long, not 60 to 150 s; ";
  if (peak >= 0.999) why << file << ": clips (peak " << Db(peak) << " dBFS); ";
  // The peak stays linear here, so the limit is converted from decibels; CheckEffect converts the
  // peak instead.
  if (peak < DbGain(-6)) why << file << ": too quiet (peak " << Db(peak) << " dBFS); ";
  if (std::fabs(rms - kSongRmsDb) > 2)
    why << file << ": loudness " << rms << " dB RMS, not about " << kSongRmsDb << "; ";
  // The song repeats, so the step from its last frame to its first is heard on each pass. With a
  // normal step of 0.05, a jump of 0.04 passes and one of 0.06 is reported.
  if (seam.jump > seam.normalStep)
    why << file << ": loop seam jumps " << seam.jump << ", more than a normal step "
        << seam.normalStep << "; ";
  return why.str();
}

std::string CheckEffect(const std::string& file, const Decoded& d) {
  std::ostringstream why;
  if (d.rate != kRate || d.channels != 1) {
    why << file << ": not 44.1 kHz mono";
    return why.str();
  }
  EffectLimits lim = LimitsOf(file);
  double sec = d.Seconds(), peak = Db(PeakOf(d));
  if (sec < lim.minSeconds || sec > lim.maxSeconds)
    why << file << ": " << sec * 1000 << " ms long, not " << lim.minSeconds * 1000 << " to "
        << lim.maxSeconds * 1000 << " ms; ";
  // In linear terms the peak must lie between about 0.668 and 0.750. A silent effect reads as -200
  // and fails here.
  if (peak < -3.5 || peak > -2.5) why << file << ": peak " << peak << " dBFS, not about -3; ";
  // front and back need at least one sample. The 0.01 allowed at either end is 40 dB below full
  // scale.
  if (!d.samples.empty() &&
      (std::fabs(d.samples.front()) > 0.01 || std::fabs(d.samples.back()) > 0.01))
    why << file << ": does not start and end at silence; ";
  return why.str();
}

void GenerateSounds(const std::string& gameDir) {
  namespace fs = std::filesystem;
  const auto began = std::chrono::steady_clock::now();
  const std::string dir = gameDir + "/snd";
  fs::create_directories(dir);
  // Guards failures, lines, longest and longestSong while song threads run. The slow rendering and
  // encoding happen outside it, so songs do not wait for each other.
  std::mutex lock;
  std::vector<std::string> failures;
  std::vector<std::string> lines;

  // Every song is a task of its own, so the longest one starts at once and none waits for a
  // free worker; the effects are quick, and the calling thread makes them meanwhile.
  double longest = 0;
  std::string longestSong;
  auto song = [&](const std::string& file) {
    const double cpu0 = ThreadCpuSeconds();
    try {
      std::vector<float> pcm = RenderSong(file);
      // The serial number comes from the file name alone, so rendering the same samples again
      // gives the same bytes.
      std::vector<uint8_t> ogg = OggBytes(pcm, static_cast<uint32_t>(NameHash(file)));
      Decoded d = DecodeOgg(ogg);
      std::string why = CheckSong(file, d);
      // Written whatever the check found, so a song that fails its limits is still on disk when
      // the generator stops.
      WriteFile(dir + "/" + file, ogg);
      Seam seam = SeamOf(d);
      const double cpu = ThreadCpuSeconds() - cpu0;
      char line[256];
      std::snprintf(line, sizeof line,
                    "  %-12s %6.1f s %5zu KB peak %5.1f dBFS rms %5.1f dB seam %.4f/%.4f, made "
                    "in %.1f s of CPU",
                    file.c_str(), d.Seconds(), ogg.size() / 1024, Db(PeakOf(d)), RmsDbOf(d),
                    seam.jump, seam.normalStep, cpu);
      std::lock_guard<std::mutex> g(lock);
      lines.push_back(line);
      if (cpu > longest) {
        longest = cpu;
        longestSong = file;
      }
      if (!why.empty()) failures.push_back(why);
    } catch (const std::exception& e) {
      // An exception leaving a thread's function would end the program through std::terminate, so
      // it is turned into a failure entry and the other songs go on.
      std::lock_guard<std::mutex> g(lock);
      failures.push_back(file + ": " + e.what());
    }
  };
  const auto& songs = SongFiles();
  std::vector<std::thread> pool;
  // Each thread gets its own copy of the name, but the lambda refers to this function's locals, so
  // the threads must be joined before those go out of scope.
  for (const std::string& file : songs) pool.emplace_back(song, file);
  for (const auto& file : EffectFiles()) {
    try {
      std::vector<uint8_t> wav = WavBytes(RenderEffect(file));
      Decoded d = DecodeWav(wav);
      std::string why = CheckEffect(file, d);
      WriteFile(dir + "/" + file, wav);
      std::lock_guard<std::mutex> g(lock);
      if (!why.empty()) failures.push_back(why);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> g(lock);
      failures.push_back(file + ": " + e.what());
    }
  }
  // After the joins no other thread touches the shared results, so the code below reads them
  // without the lock.
  for (auto& t : pool) t.join();
  // Songs finish in a varying order; sorting puts the report in name order, as each line begins
  // with the file name.
  std::sort(lines.begin(), lines.end());
  for (const auto& l : lines) std::printf("%s\n", l.c_str());
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("  %zu songs and %zu effects in %.1f s; the longest song, %s, took %.1f s of CPU\n",
              songs.size(), EffectFiles().size(), took, longestSong.c_str(), longest);
  // Thrown only after all sounds were tried and the summary printed, so one message lists every
  // failure.
  if (!failures.empty()) {
    std::sort(failures.begin(), failures.end());
    std::string all;
    for (const auto& f : failures) all += "\n  " + f;
    throw std::runtime_error("sound checks failed:" + all);
  }
}

}  // namespace content::sound

namespace {
void GenerateSounds(const std::string& gameDir) { content::sound::GenerateSounds(gameDir); }
}  // namespace
TARNWICK_GENERATOR("snd", GenerateSounds);
