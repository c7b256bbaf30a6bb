// A moment that a wait must not pass, on the monotonic clock: the one way the program bounds
// a wait (a child's end, a probe's output, a scripted pause), so that a change of the wall
// clock never shortens or stretches one.
#ifndef OMBRIVANE_PLATFORM_CORE_DEADLINE_H
#define OMBRIVANE_PLATFORM_CORE_DEADLINE_H

#include <chrono>
#include <climits>

class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    // The moment ms milliseconds from now (0 or less: passed already).
    explicit Deadline(long long ms) : end(Clock::now() + std::chrono::milliseconds(ms)) {}

    // Milliseconds left, rounded up so that a wait for them never ends early; 0 once passed,
    // at most INT_MAX (a timeout poll takes).
    int msLeft() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    bool passed() const { return Clock::now() >= end; }

  private:
    Clock::time_point end;
};

#endif
