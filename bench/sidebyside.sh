# shellcheck shell=bash
# Sourced by the benchmark scripts that play "$clip" in tavio and, as the yardstick, in
# GStreamer's own scale-then-convert pipeline into ximagesink at 640x360, one after the other:
# each sample plays for $seconds and prints what the caller's `measure PID` reads then, or with
# $settle seconds set, how much that reading grew over the $seconds after the first $settle
# (start-up left out); a reading of several figures grows figure by figure. side_by_side RUNS
# fills $work/tavio and $work/gst with the samples, a line each, and sets $t and $g to the
# medians of their first figures. Needs $work and DISPLAY (privatedisplay.sh), $tavio, $clip
# and $seconds.

reading() {
    local first last
    if [ "${settle:-0}" -gt 0 ]; then
        sleep "$settle"
        first=$(measure "$1")
        sleep "$seconds"
        last=$(measure "$1")
        awk -v a="$first" -v b="$last" 'BEGIN {
            n = split(a, x); split(b, y)
            for (i = 1; i <= n; i++) printf "%s%.2f", (i > 1 ? " " : ""), y[i] - x[i]
            printf "\n"
        }'
    else
        sleep "$seconds"
        measure "$1"
    fi
}

sample_tavio() {
    local home runtime pid value
    home=$(mktemp -d "$work/home.XXXXXX")
    runtime=$(mktemp -d "$work/run.XXXXXX")
    chmod 700 "$runtime"
    TAVIO_HOME=$home XDG_RUNTIME_DIR=$runtime "$tavio" "$clip" >/dev/null 2>&1 &
    pid=$!
    value=$(reading $pid)
    TAVIO_HOME=$home XDG_RUNTIME_DIR=$runtime timeout 10 "$tavio" /EXIT >/dev/null 2>&1
    wait $pid 2>/dev/null
    echo "$value"
}

sample_gst() {
    local pid value
    gst-launch-1.0 -q filesrc location="$clip" ! qtdemux ! h264parse ! avdec_h264 ! videoscale ! \
        video/x-raw,width=640,height=360 ! videoconvert ! ximagesink >/dev/null 2>&1 &
    pid=$!
    value=$(reading $pid)
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    echo "$value"
}

# The median of the first figure of each line.
median() { awk '{print $1}' | sort -n | awk '{a[NR]=$1} END {if (NR%2) {print a[(NR+1)/2]} else {print (a[NR/2]+a[NR/2+1])/2}}'; }

side_by_side() {
    : >"$work/tavio"
    : >"$work/gst"
    for _ in $(seq "$1"); do
        sample_tavio >>"$work/tavio"
        sample_gst >>"$work/gst"
    done
    t=$(median <"$work/tavio")
    g=$(median <"$work/gst")
}
