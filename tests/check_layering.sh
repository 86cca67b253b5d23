#!/usr/bin/env bash
# Fails when a file includes a header it may not see:
# - SDL, GL, FLTK, X11, libpng, libjpeg or vorbis outside platform/, and in content/ (the data
#   generator, which may use cairo, libpng, libjpeg and vorbisenc) SDL, GL, FLTK or X11 (the
#   platform's tests may write picture files with libpng and libjpeg);
# - a folder above its own in platform <- engine <- world <- flow <- startup, and
#   platform <- engine <- world <- flow <- content: the data generator stands above the game
#   flow (it measures the screens' texts with the flow's own names and layout), beside the
#   program entry; neither of the two includes the other, and nothing below them either.
set -u
root=$1
cd "$root" || exit 2
bad=0
inc='#[[:space:]]*include[[:space:]]*[<"]'
pictures='(png|pngconf|pnglibconf|jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\.h|libpng[0-9]*/'
windowing='SDL2?/|SDL[_.]|GL/|GLES|EGL/|KHR/|FL/|X11/'
sys="$inc($windowing|vorbis/|ogg/|$pictures)"
sys_no_pictures="$inc($windowing|vorbis/|ogg/)"
sys_windowing="$inc($windowing)"
# Outside a git checkout (a source archive), every source file but the build folders'.
for f in $(git ls-files 2>/dev/null ||
           find . \( -path './build*' -o -path './.git' \) -prune -o -type f -print); do
  f=${f#./}
  case "$f" in *.h|*.cpp|*.hpp|*.c) ;; *) continue ;; esac
  pattern=$sys
  case "$f" in
    platform/*) continue ;;
    content/*) pattern=$sys_windowing ;;
    tests/platform/*) pattern=$sys_no_pictures ;;
  esac
  if grep -nE "$pattern" "$f" >/dev/null; then
    echo "system header it may not see: $f"; grep -nE "$pattern" "$f"; bad=1
  fi
done
check_above() {  # folder, then the folders it must not include
  local dir=$1; shift
  for f in $(find "$dir" -name '*.h' -o -name '*.cpp'); do
    for up in "$@"; do
      if grep -nE "#[[:space:]]*include[[:space:]]*\"$up/" "$f" >/dev/null; then
        echo "$f includes a header of $up/"; bad=1
      fi
    done
  done
}
check_above platform engine world flow startup content
check_above engine world flow startup content
check_above world flow startup content
check_above flow startup content
check_above startup content
check_above content startup
exit $bad
