# Measures of a screenshot of the test media (tests/media/make_media.sh draws each clip as a
# white circle on grey, the rotated one with a red band that is on top once it is upright),
# shared by the tests on every display. Source it; ImageMagick's convert reads the shots.
#
#   picture_box FILE          "W H X Y" of what is not black
#   circle_box FILE           "W H" of what is white
#   red_box FILE              "W H X Y" of what is red
#   picture_fault FILE W H    why the picture in FILE (the picture's area alone) is not a
#                             clip of W by H fitted into it, centred, its circle round; empty
#                             when it is

picture_box() {
    convert "$1" -fuzz 5% -fill white +opaque black -bordercolor black -border 1 \
        -trim -format '%w %h %X %Y' info: | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}
circle_box() {
    convert "$1" -fuzz 10% -fill black +opaque '#F4F4F4' -fill white \
        -opaque '#F4F4F4' -bordercolor black -border 1 -trim -format '%w %h' info:
}
red_box() {
    convert "$1" -fuzz 25% -fill black +opaque red -fill white -opaque red \
        -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: |
        awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}

picture_fault() {
    set -- "$1" "$2" "$3" $(identify -format '%w %h' "$1")
    _shot=$1 _w=$2 _h=$3 _aw=$4 _ah=$5
    set -- $(picture_box "$_shot")
    _pw=$1 _ph=$2 _px=$3 _py=$4
    # The side the picture meets first is the area's, the other keeps the shape.
    if [ $((_w * _ah)) -ge $((_h * _aw)) ]; then
        _ww=$_aw _wh=$((_aw * _h / _w))
    else
        _ww=$((_ah * _w / _h)) _wh=$_ah
    fi
    awk -v a="$_pw" -v b="$_ww" -v c="$_ph" -v d="$_wh" \
        'BEGIN { exit !(a - b <= 4 && b - a <= 4 && c - d <= 4 && d - c <= 4) }' ||
        { echo "the picture is ${_pw}x$_ph, not ${_ww}x$_wh"; return; }
    awk -v x="$_px" -v y="$_py" -v l="$(((_aw - _pw) / 2))" -v t="$(((_ah - _ph) / 2))" \
        'BEGIN { exit !(x - l <= 3 && l - x <= 3 && y - t <= 3 && t - y <= 3) }' ||
        { echo "the picture stands at $_px,$_py, not centred"; return; }
    set -- $(circle_box "$_shot")
    awk -v cw="$1" -v ch="$2" 'BEGIN { r = cw / ch; exit !(r > 0.95 && r < 1.05) }' ||
        echo "the circle is $1 by $2"
}
