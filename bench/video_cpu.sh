#!/bin/bash
# CPU time of tavio playing a 1080p H.264 clip made like a film (filmclip.sh) into a 640x360
# picture, against GStreamer doing the same decode, scale and colour conversion into ximagesink,
# on a private Xvfb display (which has no XVideo, so tavio falls back to ximagesink as on such
# desktops).
#
#   bench/video_cpu.sh <build folder> [seconds] [runs]
#
# Each run lets the player start and settle for 3 s, then reads how much user + system time
# (from /proc) the process spends playing over the given seconds (20 by default); tavio and the
# yardstick take turns. Prints the median CPU seconds of each and their ratio (target: at most
# 1.05).
set -u
build=${1:?build folder}
seconds=${2:-20}
runs=${3:-3}
tavio=$build/app/tavio
[ -x "$tavio" ] || { echo "missing $tavio" >&2; exit 2; }

bench_name=videocpu
# shellcheck source=bench/privatedisplay.sh
source "$(dirname "$0")/privatedisplay.sh"

clip=$work/clip.mp4
settle=3
frames=$(( (seconds + settle + 5) * 30 ))
# shellcheck source=bench/filmclip.sh
source "$(dirname "$0")/filmclip.sh"
film_clip "$clip" "$frames" || { echo "cannot make the clip" >&2; exit 2; }

tick=$(getconf CLK_TCK)
# CPU seconds of a running process, then of its first thread (tavio's window thread).
measure() {
    awk -v t="$tick" '{printf "%.2f ", ($14 + $15) / t}' "/proc/$1/stat"
    awk -v t="$tick" '{printf "%.2f\n", ($14 + $15) / t}' "/proc/$1/task/$1/stat"
}

# shellcheck source=bench/sidebyside.sh
source "$(dirname "$0")/sidebyside.sh"
side_by_side "$runs"
firsts() { awk '{printf "%s ", $1}' "$1"; }
w=$(awk '{print $2}' "$work/tavio" | median)
rest=$(awk '{print $1 - $2}' "$work/tavio" | median)
echo "tavio      $t CPU-s over ${seconds} s (runs: $(firsts "$work/tavio"))"
echo "  its window thread (time display, panels) $w CPU-s, the other threads $rest CPU-s"
echo "yardstick  $g CPU-s over ${seconds} s (runs: $(firsts "$work/gst"))"
awk -v t="$t" -v g="$g" -v r="$rest" 'BEGIN {printf "ratio      %.2f (the other threads alone: %.2f)\n", t / g, r / g}'
