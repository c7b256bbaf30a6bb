#!/bin/sh
# Writes the test media into the folder $1 with Debian's ffmpeg: small pictures at low frame
# rates, so that the whole set takes seconds. Each picture is a white circle on grey, so a
# screenshot shows whether the player kept its shape; the sound is a plain tone.
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A picture of w by h with a circle of a third of the shorter side for its radius.
picture() {
    echo "color=c=gray:s=$1x$2:r=$3,geq=lum='if(lt(hypot(X-W/2\,Y-H/2)\,min(W\,H)/3)\,235\,128)':cb=128:cr=128"
}
video() {  # name width height seconds rate codec options...
    name=$1 w=$2 h=$3 t=$4 r=$5
    shift 5
    ffmpeg -nostdin -v error -y -f lavfi -i "$(picture "$w" "$h" "$r")" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100" -t "$t" -pix_fmt yuv420p "$@" \
        "$tmp/$name"
}
sound() {  # name options...
    name=$1
    shift
    ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 2 "$@" \
        "$tmp/$name"
}

video "4x3.avi" 160 120 3 10 -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 64k
video "16x9.mp4" 320 180 3 10 -c:v libx264 -preset ultrafast -c:a aac -b:a 64k
video "portrait.mkv" 120 160 3 10 -c:v libx264 -preset ultrafast -c:a libvorbis
video "16x9.webm" 320 180 3 10 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 200k \
    -c:a libopus -b:a 48k
# Sides of multiples of 16: the player drops Theora frames of other sizes.
video "4x3.ogv" 192 144 3 10 -c:v libtheora -q:v 5 -c:a libvorbis
video "60s.mp4" 160 90 60 5 -c:v libx264 -preset ultrafast -c:a aac -b:a 32k
# Larger than any test screen, and above the size the player must scale down.
video "large.mp4" 1920 1080 3 5 -c:v libx264 -preset ultrafast -c:a aac -b:a 32k
sound "tone.mp3" -c:a libmp3lame -b:a 64k
sound "tone.flac" -c:a flac
sound "tone.ogg" -c:a libvorbis
sound "tone.opus" -c:a libopus -b:a 48k
sound "tone.wav" -c:a pcm_s16le

mv "$tmp"/* "$out"/
