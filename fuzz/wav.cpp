// The WAV reader and the effect made from it: any bytes are refused or play without harm.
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
  audiere::RefPtr<audiere::SoundEffect> effect = AdrOpenSoundEffect(
      device, OpenSampleSourceFromMemory(data, size, audiere::FF_WAV), audiere::MULTIPLE);
  if (effect) {
    effect->setVolume(0.7f);
    effect->play();
    effect->play();
    std::vector<float> out(4096 * 2);
    device->mix(out.data(), 4096);
  }
  return 0;
}
