#!/bin/bash
# Private memory of tavio playing a 1080p H.264 + AAC clip into a 640x360 picture, against
# GStreamer's own scale-then-convert pipeline into ximagesink playing the same clip, on a private
# Xvfb display (no XVideo, so tavio scales in the program as on such desktops).
#
#   bench/playing_memory.sh <build folder> [seconds] [runs]
#
# Each run plays for the given seconds (10 by default) and then reads the process's private
# memory (USS: Private_Clean + Private_Dirty of /proc/<pid>/smaps_rollup); tavio and the
# yardstick take turns. The clip is made like a film (filmclip.sh). Prints the medians and their
# difference (target: tavio at most 106 MB).
set -u
build=${1:?build folder}
seconds=${2:-10}
runs=${3:-3}
tavio=$build/app/tavio
[ -x "$tavio" ] || { echo "missing $tavio" >&2; exit 2; }

bench_name=playingmemory
# shellcheck source=bench/privatedisplay.sh
source "$(dirname "$0")/privatedisplay.sh"

clip=$work/clip.mp4
frames=$(( (seconds + 3) * 30 ))
# shellcheck source=bench/filmclip.sh
source "$(dirname "$0")/filmclip.sh"
film_clip "$clip" "$frames" $(( seconds + 3 )) || { echo "cannot make the clip" >&2; exit 2; }

# Private memory of a running process in MB.
measure() {
    awk '/^Private_(Clean|Dirty):/ {kb += $2} END {printf "%.1f\n", kb / 1024}' "/proc/$1/smaps_rollup"
}

# shellcheck source=bench/sidebyside.sh
source "$(dirname "$0")/sidebyside.sh"
side_by_side "$runs"
echo "tavio      $t MB private after ${seconds} s (runs: $(tr '\n' ' ' <"$work/tavio"))"
echo "yardstick  $g MB private after ${seconds} s (runs: $(tr '\n' ' ' <"$work/gst"))"
awk -v t="$t" -v g="$g" 'BEGIN {printf "tavio - yardstick  %.1f MB (target: tavio at most 106 MB)\n", t - g}'
