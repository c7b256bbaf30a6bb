# The names of a folder in many scripts, for the tests of how the window and the terminal
# draw them: one a line, a short name and a long one of each kind (the long ones do not fit
# a row of a 40-column terminal or of the window, so they end in an ellipsis). Source it;
# script_names_make DIR creates them as empty files in DIR.
script_names='CJK 日本語の歌.mp3
CJK 夜に駆ける 日本語の歌 夜に駆ける 日本語の歌 夜に駆ける 日本語の歌.mp3
Devanagari संगीत वीडियो क्लिप.mp4
Devanagari संगीत वीडियो क्लिप संगीत वीडियो क्लिप संगीत वीडियो क्लिप संगीत वीडियो क्लिप.mp4
Arabic أغنية عربية.mp3
Arabic أغنية عربية طويلة جدا من الصيف الماضي على شاطئ البحر.mp3
emoji 👨‍👩‍👧 family 👍🏽.mp4
emoji 👍🏽👨‍👩‍👧🏳️‍🌈 👍🏽👨‍👩‍👧🏳️‍🌈 👍🏽👨‍👩‍👧🏳️‍🌈 👍🏽👨‍👩‍👧🏳️‍🌈 📁🎵📁🎵📁🎵📁🎵📁🎵.mp4
mixed Song שיר עברי.mp3
mixed Song שיר עברי ארוך מאוד של הקיץ הזה and some more words.mp3
Latin A plain name that is far too long to fit on one row of the screen.mp3'

script_names_make() {
    printf '%s\n' "$script_names" | while read -r _kind _name; do
        : >"$1/$_name"
    done
}
