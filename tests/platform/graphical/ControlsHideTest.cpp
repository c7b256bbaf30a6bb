// The playing screen's controls go by themselves only while the file plays on: a pause, the
// end of the file or a failure keeps them until it plays again.
#include "ControlsHide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One turn of the window: when, what shows, whether it was touched, whether the file plays.
struct Turn {
    int64_t ms;
    bool shown;
    bool touched;
    bool playsOn;
    int64_t hideAt;  // what is wanted after it
};

TEST(ControlsHideTest, OnlyWhilePlayingDoTheControlsGoByThemselves) {
    struct Case {
        const char* what;
        std::vector<Turn> turns;
    };
    const Case cases[] = {
        {"shown while playing: they go 4 s later",
         {{0, false, false, true, -1},
          {100, true, true, true, 4100},
          {2000, true, false, true, 4100}}},
        {"a touch gives them their time again",
         {{100, true, true, true, 4100}, {3000, true, true, true, 7000}}},
        {"paused: they stay, and go 4 s after it plays again",
         {{100, true, true, true, 4100},
          {1000, true, true, false, -1},
          {60000, true, false, false, -1},
          {61000, true, false, true, 65000}}},
        {"shown while paused: they stay",
         {{0, false, false, false, -1},
          {500, true, true, false, -1},
          {9000, true, false, false, -1}}},
        {"the end of the file, or a failure, keeps them",
         {{100, true, true, true, 4100}, {3900, true, false, false, -1}}},
        {"hidden: nothing waits", {{100, true, true, true, 4100}, {200, false, true, true, -1}}},
        {"shown again after they went: their whole time",
         {{100, true, true, true, 4100},
          {4100, false, false, true, -1},
          {5000, true, true, true, 9000}}},
    };
    for (const Case& c : cases) {
        graphical::ControlsHide hide(4000);
        for (size_t i = 0; i < c.turns.size(); ++i) {
            const Turn& t = c.turns[i];
            hide.update(t.shown, t.touched, t.playsOn, t.ms);
            EXPECT_EQ(hide.hideAt(), t.hideAt) << c.what << ", turn " << i;
        }
    }
}

}  // namespace
