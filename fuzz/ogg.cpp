// The Ogg Vorbis loader and a song stream over it: any bytes are refused or play without harm.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audiere.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static audiere::AudioDevice* device = [] {
    SetPulledAudioDevice(true);
    audiere::AudioDevice* d = AdrOpenDevice("directsound", "");
    d->ref();
    return d;
  }();
  audiere::RefPtr<audiere::OutputStream> song =
      AdrOpenSound(device, OpenSampleSourceFromMemory(data, size, audiere::FF_OGG), 0);
  if (song) {
    song->setVolume(0.8f);
    song->play();
    song->reset();
    song->setRepeat(true);
    // A quarter of a second, so that the loop point of a short file is passed too.
    std::vector<float> out(512 * 2);
    for (int i = 0; i < 22 && song->isPlaying(); ++i) device->mix(out.data(), 512);
  }
  return 0;
}
