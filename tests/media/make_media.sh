#!/bin/sh
# Writes the test media into the folder $1 with Debian's ffmpeg: small pictures at low frame
# rates, so that the whole set takes seconds. Each picture is a white circle on grey, so a
# screenshot shows whether the player kept its shape; the sound is a plain tone.
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A picture of w by h at rate r with a circle of a third of the shorter side for its radius,
# as shown with samples $4 wide (1 by default: square), so that it is round on a screen that
# takes the samples' shape; a red band along its right edge when $5 is "banded" (which a
# quarter turn counter-clockwise puts on top).
picture() {
    sar=${4:-1}
    edge=0
    [ "${5:-}" = banded ] && edge="gt(X\,W*0.94)"
    circle="lt(hypot((X-W/2)*$sar\,Y-H/2)\,min(W*$sar\,H)/3)"
    echo "color=c=gray:s=$1x$2:r=$3,geq=lum='if($edge\,81\,if($circle\,235\,128))':cb='if($edge\,90\,128)':cr='if($edge\,240\,128)'"
}
video() {  # name width height seconds rate codec options...
    name=$1 w=$2 h=$3 t=$4 r=$5
    shift 5
    ffmpeg -nostdin -v error -y -f lavfi -i "$(picture "$w" "$h" "$r" "${sar:-1}" "${band:-}")" \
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
# A PAL 16:9 picture: 720 by 576 samples, each 64:45 wide.
sar=64/45 video "anamorphic.mp4" 720 576 3 5 -c:v libx264 -preset ultrafast -vf setsar=64/45 \
    -c:a aac -b:a 32k
# A phone's portrait clip: stored lying down, turned upright by its container's rotation.
band=banded video "rotated-lying.mp4" 320 180 3 10 -c:v libx264 -preset ultrafast -c:a aac \
    -b:a 32k
ffmpeg -nostdin -v error -y -i "$tmp/rotated-lying.mp4" -c copy -metadata:s:v rotate=90 \
    "$tmp/rotated.mp4"
rm "$tmp/rotated-lying.mp4"
# A dark picture for subtitles to be read on.
ffmpeg -nostdin -v error -y -f lavfi -i "color=c=black:s=320x240:r=10" -t 3 -pix_fmt yuv420p \
    -c:v libx264 -preset ultrafast "$tmp/dark.mp4"
sound "tone.mp3" -c:a libmp3lame -b:a 64k
# Sounds that say what they are: a cover (a red square) attached, or tags alone.
ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100" -f lavfi \
    -i "color=c=red:s=64x64" -t 2 -map 0 -map 1 -frames:v 1 -c:a libmp3lame -b:a 64k \
    -c:v mjpeg -disposition:v attached_pic -metadata title="Cover Song" "$tmp/cover.mp3"
sound "tags.flac" -c:a flac -metadata title="Über Song" -metadata artist="Señor X" \
    -metadata album="Album Ä"
sound "tone.flac" -c:a flac
sound "tone.ogg" -c:a libvorbis
sound "tone.opus" -c:a libopus -b:a 48k
sound "tone.wav" -c:a pcm_s16le

mv "$tmp"/* "$out"/
