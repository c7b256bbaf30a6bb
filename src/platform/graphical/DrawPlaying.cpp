// The window's playing screen: the player's frame in the picture area with a strip of status
// lines under it, or the terminal's lines centred without a picture, and the controls a tap
// shows, over the picture.
#include <algorithm>
#include <vector>

#include "DisplayScale.h"
#include "DrawParts.h"

namespace graphical {
namespace draw {

int stripHeight(int lines, int line) {
    return lines * line + line / 2;
}

namespace {

// The room of the seek bar: the strip's margin above its first line, so that the bar takes
// nothing from the picture; the bar itself is a few pixels of it.
int seekRoom(int line) {
    return line / 4;
}

// The seek bar in the room whose top is at y, inset by pad on either side (the strip's own
// colour stays at its edges), filled as far as the file has played (or as a finger holding it
// points), with a knob at the end of the filled part, as tall as the room: it covers nothing
// of the picture.
void paintSeekBar(Frame& f, const Scene& scene, int y, int width, int pad, int line, int touch,
                  Layout& layout) {
    if (!(scene.length > 0)) return;
    const int h = std::max(2, seekRoom(line) / 2);
    const SDL_Rect track = {pad, y + (seekRoom(line) - h) / 2, std::max(1, width - 2 * pad), h};
    f.fill(track, kControl);
    const double done = std::clamp(scene.position / scene.length, 0.0, 1.0);
    const int filled = static_cast<int>(track.w * done);
    f.fill({track.x, track.y, filled, h}, kHighlight);
    const int side = std::max(seekRoom(line), h + 2);
    const int knobX = std::clamp(track.x + filled - side / 2, track.x, track.x + track.w - side);
    layout.seekKnob = {knobX, track.y + h / 2 - side / 2, side, side};
    f.fill(layout.seekKnob, kOnDark);
    layout.seekBar = track;
    const int grip = std::max(touch, line);
    layout.seekGrip = {0, track.y + h / 2 - grip / 2, width, grip};
}

}  // namespace

void paintPlaying(Frame& f, const Scene& scene, int width, int height, bool controlsShown, int line,
                  double scale, FramePicture& picture, Layout& layout) {
    const int pad = line / 2;
    const int touch = touchTargetPixels(scale);
    const int barHeight = std::max(line + line * 2 / 3, touch);
    const int buttonHeight = std::max(line + line * 3 / 4, touch);
    f.fill({0, 0, width, height}, {0, 0, 0});
    layout.playing = true;
    layout.playingArea = {0, 0, width, height};

    std::vector<const ScenePlayingLine*> status;
    for (const ScenePlayingLine& l : scene.playing)
        if (l.keys.isEmpty()) status.push_back(&l);

    // The controls, from the bottom: the soft keys, then the buttons, four to a row. They
    // lie over the picture, which keeps its place and size whether they show or not.
    constexpr int kPerRow = 4;
    const int buttons = static_cast<int>(scene.controls.size());
    const int buttonRows = (buttons + kPerRow - 1) / kPerRow;
    const int controlsTop =
        controlsShown ? std::max(0, height - barHeight - buttonRows * buttonHeight) : height;
    if (scene.picture) {
        // The picture above, what is going on in a strip under it; with the controls the
        // strip lies over the picture, above them.
        const int strip = stripHeight(static_cast<int>(status.size()), line);
        const int pictureBottom = std::max(0, height - strip);
        layout.pictureArea = {0, 0, width, pictureBottom};
        if (scene.frame) picture.draw(*scene.frame, scene.pictureTurns, layout.pictureArea);
        const int stripTop = std::max(0, std::min(pictureBottom, controlsTop - strip));
        f.fill({0, stripTop, width, strip}, kStatusStrip);
        paintSeekBar(f, scene, stripTop, width, pad, line, touch, layout);
        int y = stripTop + pad / 2;
        for (const ScenePlayingLine* l : status) {
            f.text(l->text, pad, y, line, width - 2 * pad, kOnDark);
            y += line;
        }
    }
    if (controlsShown) {
        int y = height - barHeight;
        f.fill({0, y, width, barHeight}, kSoftKeyBar);
        int half = width / 2;
        f.text(scene.leftControl.label, pad, y, barHeight, half - 2 * pad, kOnDark);
        int rw = std::min(f.width(scene.rightControl.label), half - 2 * pad);
        f.text(scene.rightControl.label, width - pad - rw, y, barHeight, half - 2 * pad, kOnDark);
        for (int i = 0; i < buttons; ++i) {
            int row = i / kPerRow, column = i % kPerRow;
            int inRow = std::min(kPerRow, buttons - row * kPerRow);
            int x0 = width * column / inRow, x1 = width * (column + 1) / inRow;
            SDL_Rect cell = {x0, controlsTop + row * buttonHeight, x1 - x0, buttonHeight};
            SDL_Rect face = {cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2};
            f.fill(face, kControl);
            const QString& label = scene.controls[static_cast<size_t>(i)].label;
            int lw = std::min(f.width(label), face.w - 2);
            f.text(label, face.x + (face.w - lw) / 2, face.y, face.h, face.w - 2, kOnDark);
            layout.controls.emplace_back(cell, scene.controls[static_cast<size_t>(i)].code);
        }
        layout.controls.emplace_back(SDL_Rect{0, y, half, barHeight}, scene.leftControl.code);
        layout.controls.emplace_back(SDL_Rect{half, y, width - half, barHeight},
                                     scene.rightControl.code);
    }

    if (scene.picture) return;
    // Without a picture the bar lies above the controls (or the bottom of the screen).
    if (controlsTop > seekRoom(line))
        paintSeekBar(f, scene, controlsTop - seekRoom(line) - pad, width, pad, line, touch, layout);
    // No picture (a sound, or a player that has ended): what the terminal shows, the file
    // and its state and what the keys do, centred above the controls; a sound that says
    // what it is shows that in place of the keys.
    std::vector<ScenePlayingLine> tagged;
    if (!scene.tags.empty()) {
        for (const ScenePlayingLine* l : status) tagged.push_back(*l);
        tagged.push_back({});
        for (const QString& tag : scene.tags) tagged.push_back({QString(), tag});
    }
    const std::vector<ScenePlayingLine>& lines = scene.tags.empty() ? scene.playing : tagged;
    int y = std::max(0, (controlsTop - static_cast<int>(lines.size()) * line) / 2);
    for (size_t i = 0; i < lines.size() && y + line <= controlsTop; ++i) {
        if (lines[i].keys.isEmpty()) {
            f.text(lines[i].text, pad, y, line, width - 2 * pad, kOnDark);
        } else {
            f.text(lines[i].keys, pad, y, line, width / 2 - pad, kOnDark);
            f.text(lines[i].text, width / 2, y, line, width / 2 - pad, kPlayingText);
        }
        y += line;
    }
}

}  // namespace draw
}  // namespace graphical
