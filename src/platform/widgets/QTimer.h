// The toolkit's timer: timeout() once or every msec milliseconds, on the monotonic clock,
// emitted by the event loop. The loop's poll() sleeps until the nearest deadline of the
// active timers and no longer; with none active it sleeps until input comes, so a program at
// rest is never woken by a timer.
#ifndef OMBRIVANE_PLATFORM_QTIMER_H
#define OMBRIVANE_PLATFORM_QTIMER_H

#include <chrono>

#include "QObject.h"

class QTimer : public QObject {
    Q_OBJECT
  public:
    explicit QTimer(QObject* parent = nullptr, const char* name = nullptr);
    ~QTimer() override;

    // Emits timeout() msec milliseconds from now (0 or less: at the loop's next turn), then
    // every msec milliseconds unless singleShot, until stop(). Starting an active timer
    // starts its wait over.
    void start(int msec, bool singleShot = false);
    // No timeout() until the next start(); nothing when not active.
    void stop();
    // True from start() until stop(), or until a single shot has fired.
    bool isActive() const { return active; }

    // For the event loop. Milliseconds until the nearest deadline of an active timer, rounded
    // up (0: one is due); -1 when none is active.
    static int msUntilNext();
    // Emits timeout() of every timer due now, earliest deadline first (equal deadlines in the
    // order they were started), each at most once; true when any fired.
    static bool fireDue();

  signals:
    void timeout();

  private:
    using Clock = std::chrono::steady_clock;
    bool active = false;
    bool once = false;
    Clock::duration interval{};
    Clock::time_point deadline;
    unsigned long long order = 0;  // when it was started, to break ties between deadlines
    unsigned long long round = 0;  // the last fireDue round it fired in
};

#endif
