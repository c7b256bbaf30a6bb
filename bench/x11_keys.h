// Key presses sent to a window through a connection of their own to the X server, kept
// apart because the X headers define names (KeyPress, None) that the toolkit's use.
#ifndef OMBRIVANE_BENCH_X11_KEYS_H
#define OMBRIVANE_BENCH_X11_KEYS_H

namespace x11keys {

// Opens the connection to $DISPLAY; false when there is none.
bool open();
// Sends window a press and a release of Down (down) or Up, and flushes them.
void sendArrow(unsigned long window, bool down);
void close();

}  // namespace x11keys

#endif
