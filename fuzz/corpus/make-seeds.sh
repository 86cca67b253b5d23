#!/usr/bin/env bash
# Writes the seed files of the wav and ogg fuzz targets with sox (short tones of each kind the
# readers take) and some of the picture target's with ImageMagick (kinds of PNG and JPEG the
# decoder expands). The committed seeds came from this script (chained-damaged.ogg and the
# picture target's finding-* files are fuzzer findings kept as seeds); rerun it only to change
# them.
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
pic() { convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "${@: -1}"; }
pic -size 16x8 gradient:red-blue -interlace JPEG -quality 80 picture/progressive.jpg
pic -size 16x8 gradient:red-blue -sampling-factor 2x2 -define jpeg:restart-interval=1 -quality 75 \
  picture/restart.jpg
pic -size 8x8 gradient:white-black -depth 16 PNG48:picture/rgb16.png
pic -size 8x8 gradient:white-black -colorspace gray -depth 2 PNG:picture/grey2.png
pic -size 8x8 xc:none -fill red -draw "rectangle 0,0 3,7" -fill blue -draw "rectangle 4,4 7,7" \
  -interlace PNG PNG8:picture/palette-alpha-interlaced.png
pic -size 8x8 gradient:red-yellow -colorspace CMYK -quality 80 picture/cmyk.jpg
