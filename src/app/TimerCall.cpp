// The timer that calls a function, for the window's waits.
#include "TimerCall.h"

#include <utility>

struct TimerCallMeta {
    static void fire(QObject* o, void**) { static_cast<TimerCall*>(o)->fire(); }
};

namespace {

const QMetaData kSlots[] = {
    {"fire()", &TimerCallMeta::fire},
};

}  // namespace

Q_META_IMPLEMENT(TimerCall, QObject, kSlots, 1, nullptr, 0)

TimerCall::TimerCall(std::function<void()> call) : call(std::move(call)) {
    QObject::connect(&timer, SIGNAL(timeout()), this, SLOT(fire()));
}

void TimerCall::fire() {
    // Copied first: the call may replace this timer's own.
    std::function<void()> now = call;
    if (now) now();
}
