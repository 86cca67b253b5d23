#pragma once
// The game's one sound object: looping songs played by file name and short effects played by
// their number. Created by the game-flow driver, which registers the songs and loads the
// effects at start-up; everything else uses PlayMusic, SetMusicVolume and PlayEffect.
// Game thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audiere.h"

// One registered song.
struct tsong {
  audiere::RefPtr<audiere::OutputStream> Stream;  // the song; empty when its file failed
  std::string Name;                               // as registered, letter case kept
};

class taudiere {
 public:
  // Opens the device ("directsound"). Without one, every operation plays nothing.
  taudiere();
  // Gives back whatever ReleaseAll has not, and the device.
  ~taudiere();
  taudiere(const taudiere&) = delete;
  taudiere& operator=(const taudiere&) = delete;

  // Registers a song without playing it; a name registered with exactly these letters is
  // not registered again. A file that cannot be opened registers an entry with no stream.
  void LoadMusic(const std::string& FileName);
  // Makes the named song current and plays it from its start, looping, at Volume. A name equal
  // to the current one in any letter case changes nothing (not even the volume). A name not
  // registered is registered now. CrossFade and FadeTime are not used: songs switch at once.
  void PlayMusic(const std::string& FileName, bool CrossFade, float Volume, float FadeTime);
  // Volume of the current song; nothing without one.
  void SetMusicVolume(float Volume);
  // Stops the current song; it stays registered.
  void StopMusic();
  // Loads an effect and returns its number (the count of effects before it), also when its
  // file cannot be opened: that number then plays nothing.
  int32_t LoadEffect(const std::string& FileName);
  // Plays effect Index once, overlapping its earlier plays; nothing for a number outside the
  // list, a volume of exactly 0.0, or an effect that failed to load.
  void PlayEffect(int32_t Index, float Volume);
  // Stops and releases the songs (their names stay) and the effects. The device stays open.
  void ReleaseAll();

  std::vector<tsong> Songs;
  audiere::RefPtr<audiere::AudioDevice> Device;
  audiere::OutputStream* Current = nullptr;  // one of the Songs streams, or none
  float Volume = 0;
  audiere::OutputStream* FadingStream = nullptr;
  float FadingVolume = 0;
  audiere::RefPtr<audiere::SampleSource> LastSource;
  std::vector<audiere::RefPtr<audiere::SoundEffect>> Effects;
  std::string CurrentName;
  bool Fading = false;
  float FadeTime = 0;

 private:
  // Opens FileName as a song stream (empty when that fails).
  audiere::RefPtr<audiere::OutputStream> OpenSong(const std::string& FileName);
};
