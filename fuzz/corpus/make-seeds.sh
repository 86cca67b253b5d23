#!/usr/bin/env bash
# Writes the seed files of the wav and ogg fuzz targets with sox (short tones of each kind the
# readers take). The committed seeds came from this script (chained-damaged.ogg is a fuzzer
# finding kept as a seed); rerun it only to change them.
set -euo pipefail
cd "$(dirname "$0")"
tone() { sox -n -r "$1" -c "$2" "${@:4}" synth "$3" sine 440 vol 0.5; }
tone 44100 1 0.02 -b 16 wav/mono16.wav
tone 44100 2 0.02 -b 16 wav/stereo16.wav
tone 22050 1 0.02 -b 8 wav/mono8-22k.wav
tone 11025 2 0.02 -b 8 wav/stereo8-11k.wav
tone 48000 2 0.01 -b 16 wav/stereo16-48k.wav
tone 44100 2 0.3 -C 0 ogg/stereo44k.ogg
tone 22050 1 0.3 -C 0 ogg/mono22k.ogg
tone 48000 2 0.1 -C 3 ogg/stereo48k.ogg
