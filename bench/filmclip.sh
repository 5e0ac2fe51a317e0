# shellcheck shell=bash
# Sourced by the benchmark scripts. film_clip FILE FRAMES [AUDIO_SECONDS] writes a 1080p H.264
# clip at 30 frames a second made like a film: 4:2:0 pictures of 8 bits in the High profile, with
# B-frames and four reference frames (what the decoder has to keep), 8 Mbit/s, and with
# AUDIO_SECONDS given, that much AAC audio beside it. Without a format the encoder would take the
# test source's first offer, 4:4:4 pictures of 10 bits, which films do not use and which take
# several times longer to decode, scale and convert.
film_clip() {
    local file=$1 frames=$2 audio=${3:-}
    # shellcheck disable=SC2054  # the commas belong to the caps
    local video=(videotestsrc num-buffers="$frames" pattern=smpte horizontal-speed=4 !
                 video/x-raw,format=I420,width=1920,height=1080,framerate=30/1 !
                 x264enc speed-preset=superfast ref=4 bframes=3 b-pyramid=true key-int-max=120 bitrate=8000 !
                 video/x-h264,profile=high ! h264parse ! queue ! mp4mux name=mux ! filesink location="$file")
    if [ -n "$audio" ]; then
        gst-launch-1.0 -q "${video[@]}" audiotestsrc num-buffers=$(( audio * 44100 / 1024 )) ! audioconvert ! \
            avenc_aac ! aacparse ! queue ! mux.
    else
        gst-launch-1.0 -q "${video[@]}"
    fi
}
