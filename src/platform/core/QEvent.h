// Events and key codes, with the toolkit's numbering.
#ifndef OMBRIVANE_PLATFORM_QEVENT_H
#define OMBRIVANE_PLATFORM_QEVENT_H

#include "WindowKeys.h"

namespace Qt {

// Key codes as key events carry them (16 bits).
enum Key {
    Key_Escape = 0x1000,
    Key_Tab = 0x1001,
    Key_Backspace = 0x1003,
    Key_Return = 0x1004,
    Key_Enter = 0x1005,
    Key_Home = 0x1010,
    Key_End = 0x1011,
    Key_Left = 0x1012,
    Key_Up = 0x1013,
    Key_Right = 0x1014,
    Key_Down = 0x1015,
    Key_Prior = 0x1016,
    Key_Next = 0x1017,
    Key_F1 = 0x1030,
    Key_F2 = 0x1031,
    Key_F3 = 0x1032,
    Key_F9 = 0x1038,
    Key_F10 = 0x1039,
    Key_F26 = 0x1049,
    Key_F28 = 0x104B,
    Key_F29 = 0x104C,
    Key_Space = 0x20,
// A phone's Back key, a media keyboard's and a headset's keys: one row each (WindowKeys.h).
#define OMBRIVANE_KEY_CODE(code, value, ...) Key_##code = value,
    OMBRIVANE_WINDOW_KEYS(OMBRIVANE_KEY_CODE)
#undef OMBRIVANE_KEY_CODE
};

}  // namespace Qt

class QEvent {
  public:
    enum Type {
        None = 0,
        KeyPress = 6,
        KeyRelease = 7,
        Show = 17,
        Hide = 18,
        Close = 19,  // asked to close: a modal ends itself, a main window quits
        WindowActivate = 24,
        WindowDeactivate = 25,
        User = 1000,
        ChooseRow = User + 1,     // choose row value() of the list on show
        Answer = User + 2,        // answer the modal with value(): a choice, or a menu entry id
        HighlightRow = User + 3,  // make row value() of the list on show current
        ScrollRows = User + 4,    // move the view of the list on show by value() rows
        OutOfMemory = User + 5,   // what the last input asked for ran out of memory, given up
        SeekTo = User + 6,        // play from value() thousandths of the file on (a seek bar)
        SeekShow = User + 7,      // show value() thousandths as where a held seek bar points
    };
    explicit QEvent(Type type) : t(type) {}
    virtual ~QEvent() = default;
    Type type() const { return t; }

  private:
    Type t;
};

// Input that names its target directly (a click, a tap, a test's script) instead of
// moving the cursor there with keys.
class QChoiceEvent : public QEvent {
  public:
    QChoiceEvent(Type type, int value) : QEvent(type), v(value) {}
    int value() const { return v; }

  private:
    int v;
};

class QKeyEvent : public QEvent {
  public:
    QKeyEvent(Type type, int key, int ascii, int state, bool autoRepeat = false)
        : QEvent(type), k(key), a(ascii), s(state), repeat(autoRepeat), accepted(true) {}
    int key() const { return k; }
    int ascii() const { return a; }
    int state() const { return s; }
    bool isAutoRepeat() const { return repeat; }
    void accept() { accepted = true; }
    void ignore() { accepted = false; }
    bool isAccepted() const { return accepted; }

  private:
    int k;
    int a;
    int s;
    bool repeat;
    bool accepted;
};

#endif
