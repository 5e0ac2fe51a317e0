#!/bin/bash
# Start to the first picture: how much longer than the empty window tavio takes to show the
# first frame of a video, or to play the first entry of a large folder, on a private Xvfb display.
#
#   bench/first_picture.sh <build folder> [runs]
#
# Every sample is one start with TAVIO_STARTUP_STAMP set: the program appends the real-time clock
# (ns) of its first window expose to that file, and with TAVIO_STARTUP_EXIT=picture it goes on
# until the player first reports its media playing, appends that moment and ends. Four kinds of
# start take turns, so that a change in the machine's load touches all of them:
#   bare     the bare Qt window (bench/bare_window), the yardstick;
#   empty    tavio without arguments: start to the empty window;
#   clip     tavio with one 1080p H.264 + AAC clip made like a film (filmclip.sh): start to its
#            window and to its first frame;
#   folder   tavio with a folder of 2,000 tagged MP3s: start to its window and to the first
#            entry playing.
# Each tavio start has its own empty TAVIO_HOME and runtime folder (no settings, no other player).
# Prints the medians, and the difference between the first picture and the empty window (the
# figure the start-up work is about: at most 60 ms).
set -u
build=${1:?build folder}
runs=${2:-11}
bare=$build/bench/bare_window
tavio=$build/app/tavio
for p in "$bare" "$tavio"; do
    [ -x "$p" ] || { echo "missing $p (build the targets bare_window and tavio)" >&2; exit 2; }
done

bench_name=firstpicture
# shellcheck source=bench/privatedisplay.sh
source "$(dirname "$0")/privatedisplay.sh"

clip=$work/clip.mp4
# shellcheck source=bench/filmclip.sh
source "$(dirname "$0")/filmclip.sh"
film_clip "$clip" 150 5 || { echo "cannot make the clip" >&2; exit 2; }
# One tagged MP3, copied under 2,000 names.
folder=$work/music
mkdir -p "$folder"
gst-launch-1.0 -q audiotestsrc num-buffers=200 ! audioconvert ! \
    taginject tags="title=曲,artist=歌手,album=アルバム,track-number=1" ! lamemp3enc ! id3v2mux ! \
    filesink location="$work/one.mp3" || { echo "cannot make the MP3" >&2; exit 2; }
for i in $(seq -w 1 2000); do cp "$work/one.mp3" "$folder/$i 曲.mp3"; done

# One sample: the stamps of one start, in microseconds from just before it ("nan" when missing),
# two on a line (window, picture) for the kinds that wait for the picture.
sample() {
    local kind=$1 stamp=$work/stamp home runtime start
    rm -f "$stamp"
    home=$(mktemp -d "$work/home.XXXXXX")
    runtime=$(mktemp -d "$work/run.XXXXXX")
    chmod 700 "$runtime"
    start=$(date +%s%N)
    case "$kind" in
    bare) TAVIO_STARTUP_EXIT=1 TAVIO_STARTUP_STAMP=$stamp timeout 10 "$bare" >/dev/null 2>&1 ;;
    empty) TAVIO_STARTUP_EXIT=1 TAVIO_STARTUP_STAMP=$stamp TAVIO_HOME=$home XDG_RUNTIME_DIR=$runtime \
        timeout 10 "$tavio" >/dev/null 2>&1 ;;
    clip | folder)
        local what=$clip
        [ "$kind" = folder ] && what=$folder
        TAVIO_STARTUP_EXIT=picture TAVIO_STARTUP_STAMP=$stamp TAVIO_HOME=$home XDG_RUNTIME_DIR=$runtime \
            timeout 10 "$tavio" "$what" >/dev/null 2>&1 ;;
    esac
    # The player's hidden second process ends within a second of its player: not beside the
    # next start.
    [ "$kind" = bare ] || sleep 1
    rm -rf "$home" "$runtime" 2>/dev/null
    awk -v s="$start" '{printf "%s%d", (NR > 1 ? " " : ""), ($1 - s) / 1000} END {if (NR == 0) printf "nan"; printf "\n"}' \
        "$stamp" 2>/dev/null || echo nan
}

median() { grep -v nan | sort -n | awk '{a[NR]=$1} END {if (NR==0) {print "nan"} else if (NR%2) {print a[(NR+1)/2]} else {print (a[NR/2]+a[NR/2+1])/2}}'; }

kinds="bare empty clip folder"
# One warm-up of each (page cache, font cache, the media framework's plugins), not counted.
for kind in $kinds; do sample $kind >/dev/null; : >"$work/$kind.txt"; done
for _ in $(seq "$runs"); do
    for kind in $kinds; do sample $kind >>"$work/$kind.txt"; done
done
col() { awk -v c="$2" 'NF >= c {print $c}' "$work/$1.txt" | median; }
b=$(col bare 1)
e=$(col empty 1)
cw=$(col clip 1)
cp=$(col clip 2)
fw=$(col folder 1)
fp=$(col folder 2)
awk -v b="$b" -v e="$e" -v cw="$cw" -v cp="$cp" -v fw="$fw" -v fp="$fp" -v n="$runs" 'BEGIN {
    printf "medians of %d runs (ms from the start)\n", n
    printf "bare Qt window (yardstick)       %7.1f\n", b / 1000
    printf "tavio, empty window              %7.1f   (%.2f x bare)\n", e / 1000, e / b
    printf "tavio, one clip: window          %7.1f\n", cw / 1000
    printf "                 first frame     %7.1f\n", cp / 1000
    printf "tavio, 2,000 MP3s: window        %7.1f\n", fw / 1000
    printf "                   first playing %7.1f\n", fp / 1000
    printf "first frame - empty window       %7.1f   (target: at most 60)\n", (cp - e) / 1000
    printf "first playing - empty window     %7.1f   (target: at most 60)\n", (fp - e) / 1000
}'
echo "runs (us): bare: $(tr '\n' ' ' <"$work/bare.txt")"
echo "           empty: $(tr '\n' ' ' <"$work/empty.txt")"
echo "           clip: $(tr '\n' ',' <"$work/clip.txt")"
echo "           folder: $(tr '\n' ',' <"$work/folder.txt")"
