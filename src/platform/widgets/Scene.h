// What is on screen, described for a backend: the title, the folder line, the rows, the soft
// keys, the playing screen's lines and the stack of open menus and dialogs. buildScene
// (SceneBuilder.h) makes one from the widgets before every frame; a backend turns it into
// cells or pixels and never looks at a widget.
//
// The rules of what shows, in which order and which part of a long list, live here and in
// SceneBuilder.cpp once; a backend decides only sizes: how many rows or lines fit, and how
// wide a text is in its cells or pixels.
#ifndef OMBRIVANE_PLATFORM_SCENE_H
#define OMBRIVANE_PLATFORM_SCENE_H

#include <functional>
#include <memory>
#include <vector>

#include "QPixmap.h"
#include "QString.h"
#include "VideoFrame.h"

class ZListBox;

// The rows of the body's list. A list can hold a million rows, so the scene copies none: a
// backend says how many fit and reads those through this view. The view does not own the
// list; it is good for the frame it was built for, until the widgets change.
class SceneRows {
  public:
    int count() const;
    int current() const;
    // The backend fits n rows on screen: the list learns it (its page keys move by that
    // many) and scrolls to keep the current row in view; the view stays as it is, the list
    // behind it does not. Returns the first row to show.
    int fit(int n) const;
    // The text and the icon of the row at index, for a row on screen.
    QString text(int index) const;
    IconId icon(int index) const;

  private:
    friend class SceneBuilder;
    ZListBox* list = nullptr;
};

// One line of the playing screen: a status line (no keys) or a line of the key help.
struct ScenePlayingLine {
    QString keys;  // the names of the keys that give the code ("F2, q"); empty for status
    QString text;
};

// A button of the playing screen: it presses the key of code.
struct SceneControl {
    int code = 0;
    QString label;
};

// An open options menu or dialog.
struct SceneModal {
    enum Kind { Menu, Dialog };
    Kind kind = Dialog;
    QString title;                 // empty for a menu
    std::vector<QString> text;     // a dialog's message, one element per line it wrote
    std::vector<QString> choices;  // the menu's entries or the dialog's choices, in order
    std::vector<int> answers;  // what choosing each one answers: an entry's id, a choice's index
    int highlighted = -1;      // the choice the keys are on, -1 for none
    // A dialog without choices is answered by a tap anywhere on it.
    bool answeredByTap() const { return kind == Dialog && choices.empty(); }
};

struct Scene {
    bool window = false;  // false: nothing to draw but the background
    // The normal layout: a title bar, the body, the soft key bar. In full-screen mode the
    // body takes the whole screen and title and bar are gone.
    bool fullScreen = false;
    QString title;
    // The folder on show, for a line under the title; empty for none (the line is left out).
    // Too long for its line, it loses its left end (folderShown says how).
    QString folder;
    // The folder on show has a parent: the title bar offers a way back to it, which presses
    // the Back key (a phone's shell may have no Back key of its own).
    bool back = false;
    bool softKeys = false;  // the soft key bar is shown
    QString leftKey;        // the labels, as set; a backend adds its own key names
    QString rightKey;
    // The body: the list while it is shown, else the playing screen's lines (while a file
    // plays), in the order they are to be shown: a screen too small for all keeps the first.
    bool listShown = false;
    SceneRows rows;
    std::vector<ScenePlayingLine> playing;
    // While a file plays: the player draws a picture into the window (a backend keeps an
    // area for it), and what a touch can do: buttons and the two soft keys of the playing
    // screen (left: pause or resume, right: stop), each pressing the key of its code.
    bool picture = false;
    // The player's newest frame where the backend shows frames itself (null: none yet), and
    // the quarter turns clockwise that make it upright. Shared with the window.
    std::shared_ptr<const VideoFrame> frame;
    int pictureTurns = 0;
    // A sound's title, artist and album, those it has: a screen for a finger shows them in
    // place of the key help; a terminal keeps its key help.
    std::vector<QString> tags;
    std::vector<SceneControl> controls;
    // The file plays on: not paused, at its end or failed. Only then may what a touch showed
    // go by itself.
    bool playsOn = false;
    // Where playback is, for a seek bar: seconds into the file and its length (-1: not known).
    double position = -1;
    double length = -1;
    SceneControl leftControl;
    SceneControl rightControl;
    // Open menus and dialogs, innermost last; only the innermost takes input.
    std::vector<SceneModal> modals;
};

// A folder's path as a line of room units shows it, width measuring a text in those units:
// whole when it fits, else its right end after "…", the folder itself being what matters.
QString folderShown(const QString& folder, int room,
                    const std::function<int(const QString&)>& width);

// The first line to show when only fit lines fit, so that line highlighted (or the first,
// for -1) stays in view: the one rule for every pop-up that does not fit.
int firstShown(int highlighted, int fit);

#endif
