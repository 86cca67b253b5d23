/*
 * Plays one looping song at a time, plus short effects, through a single Audiere device opened in
 * the constructor. Songs are found by name and effects by their position in a list. The song and
 * effect lists own what was opened, while the current song is a bare pointer into the song list,
 * so it has to be dropped whenever the streams are released. Starting a song that was never
 * registered opens it on the spot.
 */
#include "engine/quillonsfx.h"

namespace {

// Upper case of the Western ANSI code page, as the game's name comparisons use it.
std::string AnsiUpper(const std::string& s) {
  std::string u = s;
  for (char& c : u) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the range
    // tests below.
    unsigned char b = static_cast<unsigned char>(c);
    // 0xF7 is the division sign, which has no upper case. As an example, 0xE9 becomes 0xC9.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
      b = static_cast<unsigned char>(b - 0x20);
    else if (b == 0x9A || b == 0x9C || b == 0x9E)
      b = static_cast<unsigned char>(b - 0x10);
    else if (b == 0xFF)
      b = 0x9F;
    c = static_cast<char>(b);
  }
  return u;
}

}  // namespace

taudiere::taudiere() {
  Device = AdrOpenDevice("directsound", "");
  FadingStream = nullptr;
  Fading = false;
}

taudiere::~taudiere() { ReleaseAll(); }

audiere::RefPtr<audiere::OutputStream> taudiere::OpenSong(const std::string& FileName) {
  LastSource = AdrOpenSampleSource(FileName, audiere::FF_OGG);
  return AdrOpenSound(Device.get(), LastSource.get(), 0);
}

void taudiere::LoadMusic(const std::string& FileName) {
  for (const tsong& s : Songs)
    if (s.Name == FileName) return;
  Songs.push_back(tsong{OpenSong(FileName), FileName});
}

void taudiere::PlayMusic(const std::string& FileName, bool CrossFade, float Volume,
                         float FadeTime) {
  (void)CrossFade;
  (void)FadeTime;
  const std::string wanted = AnsiUpper(FileName);
  if (wanted == AnsiUpper(CurrentName)) return;
  this->Volume = Volume;
  if (Current) Current->stop();
  Current = nullptr;
  bool found = false;
  // There is no early exit, so when registered names differ only in letter case, the last one
  // registered wins.
  for (const tsong& s : Songs) {
    if (AnsiUpper(s.Name) == wanted) {
      Current = s.Stream.get();
      found = true;
    }
  }
  if (!found) {
    Songs.push_back(tsong{OpenSong(FileName), FileName});
    Current = Songs.back().Stream.get();
  }
  // Stored even when the stream is empty, so asking again for a song that failed to open returns
  // early instead of retrying.
  CurrentName = FileName;
  if (Current) {
    Current->setVolume(Volume);
    Current->play();
    Current->reset();
    Current->setRepeat(true);
  }
}

void taudiere::SetMusicVolume(float Volume) {
  if (Current) Current->setVolume(Volume);
}

void taudiere::StopMusic() {
  // Forgetting the name lets PlayMusic start the same song again; otherwise it would count as
  // already playing.
  CurrentName.clear();
  if (Current) Current->stop();
  Current = nullptr;
}

int32_t taudiere::LoadEffect(const std::string& FileName) {
  LastSource = AdrOpenSampleSource(FileName, audiere::FF_WAV);
  Effects.push_back(AdrOpenSoundEffect(Device.get(), LastSource.get(), audiere::MULTIPLE));
  return static_cast<int32_t>(Effects.size()) - 1;
}

void taudiere::PlayEffect(int32_t Index, float Volume) {
  if (Index < 0 || static_cast<size_t>(Index) >= Effects.size()) return;
  if (Volume == 0.0) return;
  audiere::SoundEffect* effect = Effects[static_cast<size_t>(Index)].get();
  if (!effect) return;
  effect->setVolume(Volume);  // clamped to 0..1 by the layer
  effect->play();
}

void taudiere::ReleaseAll() {
  for (tsong& s : Songs) {
    if (s.Stream) {
      s.Stream->stop();
      s.Stream = nullptr;
    }
  }
  for (auto& e : Effects) {
    if (e) {
      e->stop();
      e = nullptr;
    }
  }
  // Numbering starts over: the next effect loaded gets number 0, so numbers handed out earlier no
  // longer hold.
  Effects.clear();
  // Current pointed into a song just released; it only needs forgetting.
  Current = nullptr;
  LastSource = nullptr;
}
