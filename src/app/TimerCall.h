// A timer that calls a function: a QTimer whose timeout() reaches one call, for the window's
// waits (the clock's refresh, a passing note) without a slot of the window's own for each.
#ifndef OMBRIVANE_APP_TIMERCALL_H
#define OMBRIVANE_APP_TIMERCALL_H

#include <functional>

#include "QObject.h"
#include "QTimer.h"

class TimerCall : public QObject {
    Q_OBJECT
  public:
    // call runs on the GUI thread at every timeout; it may stop or restart this timer.
    explicit TimerCall(std::function<void()> call);

    // As QTimer's: call in msec milliseconds, then every msec unless singleShot.
    void start(int msec, bool singleShot = false) { timer.start(msec, singleShot); }
    void stop() { timer.stop(); }
    bool isActive() const { return timer.isActive(); }

  private slots:
    void fire();

  private:
    QTimer timer;
    std::function<void()> call;

    friend struct TimerCallMeta;
};

#endif
