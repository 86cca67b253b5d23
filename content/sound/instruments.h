#pragma once
// The synthesised instruments of the songs. Each renders one note, dry and mono, including
// its natural decay or release, so the sequencer only places and pans it.
#include <vector>

#include "sound/dsp.h"

namespace content::sound {

enum class Inst {
  PanFlute,   // sine with breath noise and a delayed vibrato
  Ocarina,    // purer, rounder, a soft chiff at the start
  Marimba,    // short decaying inharmonic partials and a mallet knock
  LogDrum,    // hollow wooden tone, pitch settles as it rings
  Pluck,      // Karplus-Strong string
  Pad,        // detuned saws through a slowly opening low-pass
  Bass,       // round plucked bass
  Drone,      // low sustained tone that breathes
  Bell,       // FM bell for treasure moments
  Horn,       // brassy saws with an opening filter, for fanfares
  FrameDrum,  // low skin thump
  Shaker,     // short band of filtered noise
  Rattle,     // a few seed grains
  Clap,       // dry wooden clack (claves and castanets)
};

// Renders a note of `hz` held for `hold` seconds at velocity `vel` (0..1).
std::vector<float> RenderNote(Inst inst, double hz, double hold, double vel, Rng& rng);

}  // namespace content::sound
