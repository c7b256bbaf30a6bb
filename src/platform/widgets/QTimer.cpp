// The active timers are few (a clock, a hiding of controls, a flick's frames), so one vector
// searched from end to end serves, and a timer deleted or stopped by another's slot simply
// drops out of it before the next one is looked for.
#include "QTimer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const char* const kSignals[] = {"timeout()"};

std::vector<QTimer*>& activeTimers() {
    static std::vector<QTimer*> timers;
    return timers;
}

unsigned long long startCount = 0;
unsigned long long roundCount = 0;

}  // namespace

Q_META_IMPLEMENT(QTimer, QObject, nullptr, 0, kSignals, 1)

QTimer::QTimer(QObject* parent, const char* name) : QObject(parent, name) {}

QTimer::~QTimer() {
    stop();
}

void QTimer::start(int msec, bool singleShot) {
    interval = std::chrono::milliseconds(std::max(0, msec));
    once = singleShot;
    deadline = Clock::now() + interval;
    order = ++startCount;
    if (!active) activeTimers().push_back(this);
    active = true;
}

void QTimer::stop() {
    if (!active) return;
    active = false;
    auto& timers = activeTimers();
    timers.erase(std::find(timers.begin(), timers.end(), this));
}

int QTimer::msUntilNext() {
    const auto& timers = activeTimers();
    if (timers.empty()) return -1;
    Clock::time_point nearest = timers.front()->deadline;
    for (const QTimer* t : timers) nearest = std::min(nearest, t->deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
    return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool QTimer::fireDue() {
    const Clock::time_point now = Clock::now();
    const unsigned long long thisRound = ++roundCount;
    bool fired = false;
    for (;;) {
        QTimer* next = nullptr;
        for (QTimer* t : activeTimers()) {
            if (t->round == thisRound || t->deadline > now) continue;
            if (!next || t->deadline < next->deadline ||
                (t->deadline == next->deadline && t->order < next->order))
                next = t;
        }
        if (!next) return fired;
        next->round = thisRound;
        if (next->once) {
            next->stop();
        } else if (next->interval.count() == 0) {
            next->deadline = now;
        } else {
            // A loop that was held up skips the beats it missed instead of firing them in a
            // burst; the timer keeps its phase.
            const auto missed = (now - next->deadline) / next->interval;
            next->deadline += (missed + 1) * next->interval;
        }
        fired = true;
        next->activateSignal("timeout()");
    }
}
