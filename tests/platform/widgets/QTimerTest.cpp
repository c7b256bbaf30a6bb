// The loop's timers: the order they fire in, how often they wake the loop, and what a
// stopped, restarted or deleted timer does.
#include "QTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessBackend.h"
#include "QApplication.h"
#include "ZApplication.h"
#include "support/LoopApp.h"

namespace {

using Clock = std::chrono::steady_clock;

// A timer of its own with a name, and a record shared by all of them of what fired when.
class Named : public QObject {
    Q_OBJECT
  public:
    Named(std::string name, std::vector<std::string>& log, std::function<void()> then = {})
        : label(std::move(name)), log(log), then(std::move(then)) {
        QObject::connect(&timer, SIGNAL(timeout()), this, SLOT(fired()));
    }
    void fired() {
        log.push_back(label);
        times.push_back(Clock::now());
        if (then) then();
    }

    QTimer timer;
    std::string label;
    std::vector<std::string>& log;
    std::function<void()> then;
    std::vector<Clock::time_point> times;
};

const QMetaData kNamedSlots[] = {
    {"fired()", [](QObject* o, void**) { static_cast<Named*>(o)->fired(); }},
};

}  // namespace

Q_META_IMPLEMENT(Named, QObject, kNamedSlots, 1, nullptr, 0)

namespace {

// A screen whose descriptor never becomes readable: only a timer can end the loop's sleep.
// Each turn that looks at it counts as a wake-up.
class SleepyBackend : public testsupport::QuietBackend {
  public:
    bool inputQueued() override {
        ++wakes;
        return false;
    }

    int wakes = 0;
};

class QTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<SleepyBackend>();
        screen = backend.get();
        on = std::make_unique<testsupport::AppOn>(std::move(backend));
        app = on->app.get();
        ASSERT_GE(screen->fds[0], 0);
    }

    SleepyBackend* screen = nullptr;
    std::unique_ptr<testsupport::AppOn> on;
    ZApplication* app = nullptr;
    std::vector<std::string> log;
    const Clock::time_point begun = Clock::now();
};

long long msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

TEST_F(QTimerTest, TimersFireByDeadlineAndWakeTheLoopOnlyForThem) {
    Named once("once", log), beat("beat", log), later("later", log), last("last", log);
    beat.then = [&] {
        if (beat.times.size() == 3) beat.timer.stop();
    };
    last.then = [] { QApplication::quit(); };
    // Started out of order; each fires by its own deadline.
    last.timer.start(200, true);
    later.timer.start(60, true);
    beat.timer.start(40);
    once.timer.start(10, true);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"once", "beat", "later", "beat", "beat", "last"}));
    // None before its time, measured on the clock the timers keep.
    EXPECT_GE(msSince(begun, once.times[0]), 10);
    EXPECT_GE(msSince(begun, beat.times[2]), 120);
    EXPECT_GE(msSince(begun, last.times[0]), 200);
    EXPECT_FALSE(once.timer.isActive());
    EXPECT_FALSE(beat.timer.isActive());
    // A sleep to each deadline and a turn to fire it; a loop that spun would count thousands.
    EXPECT_LE(screen->wakes, 20);
}

TEST_F(QTimerTest, StoppedAndRestartedTimersKeepTheLoopAsleep) {
    Named stopped("stopped", log), restarted("restarted", log), last("last", log);
    last.then = [] { QApplication::quit(); };
    stopped.timer.start(10, true);
    stopped.timer.stop();
    restarted.timer.start(20, true);
    restarted.timer.start(80, true);  // starts its wait over
    EXPECT_TRUE(restarted.timer.isActive());
    last.timer.start(120, true);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"restarted", "last"}));
    EXPECT_GE(msSince(begun, restarted.times[0]), 80);
    // Nothing active once both have fired: the loop would sleep until input came.
    EXPECT_EQ(QTimer::msUntilNext(), -1);
    EXPECT_LE(screen->wakes, 10);
}

TEST_F(QTimerTest, ATimerStoppedOrDeletedByAnotherDoesNotFire) {
    auto doomed = std::make_unique<Named>("doomed", log);
    Named stopped("stopped", log);
    Named killer("killer", log, [&] {
        doomed.reset();
        stopped.timer.stop();
    });
    Named last("last", log, [] { QApplication::quit(); });
    // All due in the same turn; the first started goes first.
    killer.timer.start(0, true);
    doomed->timer.start(0, true);
    stopped.timer.start(0);
    last.timer.start(5, true);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"killer", "last"}));
}

TEST_F(QTimerTest, ARepeatingTimerThatRestartsItselfFiresOncePerTurn) {
    Named zero("zero", log);
    zero.then = [&] {
        if (zero.times.size() == 3) QApplication::quit();
    };
    zero.timer.start(0);
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"zero", "zero", "zero"}));
}

TEST(QTimerScriptTest, AScriptedWaitServesTimers) {
    auto backend = std::make_unique<HeadlessBackend>();
    backend->wait(300);
    testsupport::AppOn on(std::move(backend));
    ZApplication& app = *on.app;
    std::vector<std::string> log;
    Named tick("tick", log);
    tick.then = [&] {
        if (tick.times.size() == 2) tick.timer.stop();
    };
    tick.timer.start(20);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "tick"}));
}

}  // namespace
