// When the playing screen's controls hide by themselves: a while after they came, were last
// touched or the file went on playing, and only while it plays; paused, at its end or after
// a failure they stay, since nothing moves under them and the user may be deciding.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_CONTROLSHIDE_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_CONTROLSHIDE_H

#include <cstdint>

namespace graphical {

class ControlsHide {
  public:
    // They hide afterMs milliseconds after the last reason to stay.
    explicit ControlsHide(int64_t afterMs) : afterMs(afterMs) {}

    // After a turn at nowMs (any steady clock in milliseconds): whether the controls show,
    // whether a finger or key touched the window in it, and whether the file plays on.
    void update(bool shown, bool touched, bool playsOn, int64_t nowMs);
    // When they are to hide, on the clock update was given; -1 while they stay (or are not
    // shown). It changes only when update restarts or ends the wait.
    int64_t hideAt() const { return at; }

  private:
    int64_t afterMs;
    bool shown = false;
    bool playsOn = false;
    int64_t at = -1;
};

}  // namespace graphical

#endif
