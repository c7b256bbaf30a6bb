// The playing screen's controls' own time-out.
#include "ControlsHide.h"

namespace graphical {

void ControlsHide::update(bool nowShown, bool touched, bool nowPlaysOn, int64_t nowMs) {
    const bool came = nowShown && !shown;
    const bool wentOn = nowPlaysOn && !playsOn;
    shown = nowShown;
    playsOn = nowPlaysOn;
    if (!shown || !playsOn) {
        at = -1;
        return;
    }
    // A file that goes on again gives the controls their whole time, as a touch does.
    if (came || touched || wentOn || at < 0) at = nowMs + afterMs;
}

}  // namespace graphical
