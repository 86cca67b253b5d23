#!/usr/bin/env bash
# Fails when a file includes a header it may not see:
# - SDL, GL, FLTK, X11, libpng, libjpeg or vorbis outside platform/ and content/ (the platform's
#   tests may write picture files with libpng and libjpeg);
# - a folder above its own in platform <- engine <- world <- flow <- startup.
set -u
root=$1
cd "$root" || exit 2
bad=0
inc='#[[:space:]]*include[[:space:]]*[<"]'
pictures='(png|pngconf|pnglibconf|jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\.h|libpng[0-9]*/'
sys="$inc(SDL2?/|SDL[_.]|GL/|GLES|EGL/|KHR/|FL/|X11/|vorbis/|ogg/|$pictures)"
sys_no_pictures="$inc(SDL2?/|SDL[_.]|GL/|GLES|EGL/|KHR/|FL/|X11/|vorbis/|ogg/)"
for f in $(git ls-files 2>/dev/null || find . -name '*.h' -o -name '*.cpp'); do
  case "$f" in *.h|*.cpp|*.hpp|*.c) ;; *) continue ;; esac
  case "$f" in platform/*|content/*) continue ;; esac
  pattern=$sys
  case "$f" in tests/platform/*) pattern=$sys_no_pictures ;; esac
  if grep -nE "$pattern" "$f" >/dev/null; then
    echo "system header outside platform/: $f"; grep -nE "$pattern" "$f"; bad=1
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
check_above platform engine world flow startup
check_above engine world flow startup
check_above world flow startup
check_above flow startup
exit $bad
