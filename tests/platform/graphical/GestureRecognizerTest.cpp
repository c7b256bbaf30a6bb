// What a finger's presses, moves and releases make: a table of scripts and the gestures
// each must give, then the coast of a flick, frame by frame.
#include "GestureRecognizer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using graphical::Gesture;
using graphical::GestureRecognizer;

// Runs a script of "p X Y MS" (press), "m X Y MS" (move), "r X Y MS" (release) and "e"
// (the last tap chose), and spells the gestures: "tap X Y", "double X Y", "scroll DY".
std::string run(GestureRecognizer& g, const std::string& script) {
    std::istringstream in(script);
    std::vector<Gesture> out;
    for (std::string op; in >> op;) {
        if (op == "e") {
            g.endGesture();
            continue;
        }
        int x = 0, y = 0;
        unsigned ms = 0;
        in >> x >> y >> ms;
        if (op == "p") g.press(x, y, ms, out);
        if (op == "m") g.move(x, y, ms, out);
        if (op == "r") g.release(x, y, ms, out);
    }
    std::string text;
    for (const Gesture& e : out) {
        if (!text.empty()) text += ", ";
        if (e.kind == Gesture::Tap)
            text += "tap " + std::to_string(e.x) + " " + std::to_string(e.y);
        if (e.kind == Gesture::DoubleTap)
            text += "double " + std::to_string(e.x) + " " + std::to_string(e.y);
        if (e.kind == Gesture::Scroll) text += "scroll " + std::to_string(e.dy);
    }
    return text;
}

TEST(GestureRecognizerTest, ScriptsAndTheGesturesTheyMake) {
    struct Case {
        const char* what;
        double scale;
        const char* script;
        const char* gestures;
    };
    const Case cases[] = {
        {"a tap", 1, "p 100 200 0 r 100 200 80", "tap 100 200"},
        {"a wobble within reach is a tap", 1, "p 100 200 0 m 106 195 30 r 104 196 80",
         "tap 104 196"},
        {"a double tap", 1, "p 100 200 0 r 100 200 60 p 110 205 200 r 110 205 260",
         "tap 100 200, double 110 205"},
        {"too slow for a double tap", 1, "p 100 200 0 r 100 200 60 p 100 200 500 r 100 200 560",
         "tap 100 200, tap 100 200"},
        {"too far for a double tap", 1, "p 100 200 0 r 100 200 60 p 300 200 200 r 300 200 260",
         "tap 100 200, tap 300 200"},
        {"three taps: a double tap, then a tap", 1,
         "p 10 10 0 r 10 10 50 p 10 10 150 r 10 10 200 p 10 10 300 r 10 10 350",
         "tap 10 10, double 10 10, tap 10 10"},
        {"a press that moves does not choose", 1,
         "p 100 400 0 m 100 380 50 m 100 300 400 r 100 300 900", "scroll 20, scroll 80"},
        {"a drag down scrolls back", 1, "p 100 100 0 m 100 160 50 r 100 160 600", "scroll -60"},
        {"a sideways drag scrolls nothing and chooses nothing", 1,
         "p 100 100 0 m 180 100 50 r 180 100 90", ""},
        {"a tap that chose drops the second of a double tap", 1,
         "p 50 50 0 r 50 50 40 e p 50 50 150 r 50 50 190", "tap 50 50"},
        {"... but not a later tap", 1,
         "p 50 50 0 r 50 50 40 e p 50 50 150 r 50 50 190 p 50 50 900 r 50 50 950",
         "tap 50 50, tap 50 50"},
        {"a wobble of 15 pixels: a drag at scale 1", 1, "p 100 200 0 m 100 215 40 r 100 215 600",
         "scroll -15"},
        {"... and a tap at scale 2", 2, "p 100 200 0 m 100 215 40 r 100 215 80", "tap 100 215"},
    };
    for (const Case& c : cases) {
        GestureRecognizer g(c.scale);
        EXPECT_EQ(run(g, c.script), c.gestures) << c.what;
        EXPECT_EQ(g.nextFrameIn(10000), -1) << c.what << ": no frames at rest";
    }
}

// Frames from the end of the flick until the coast asks for none; the scrolling of each.
std::vector<int> coast(GestureRecognizer& g, uint32_t from) {
    std::vector<int> steps;
    uint32_t now = from;
    for (int frames = 0; frames < 1000; ++frames) {
        int wait = g.nextFrameIn(now);
        if (wait < 0) break;
        now += static_cast<uint32_t>(wait);
        std::vector<Gesture> out;
        g.frame(now, out);
        int dy = 0;
        for (const Gesture& e : out) dy += e.dy;
        steps.push_back(dy);
    }
    return steps;
}

TEST(GestureRecognizerTest, AFlickCoastsSlowingDownAndComesToRest) {
    GestureRecognizer g;
    std::vector<Gesture> out;
    // Upwards at 2 pixels a millisecond.
    g.press(100, 600, 0, out);
    for (uint32_t ms = 10; ms <= 100; ms += 10)
        g.move(100, 600 - 2 * static_cast<int>(ms), ms, out);
    g.release(100, 400, 100, out);
    EXPECT_EQ(g.nextFrameIn(100), GestureRecognizer::kFrameMs);
    std::vector<int> steps = coast(g, 100);
    ASSERT_GT(steps.size(), 10u);
    int total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_GE(steps[i], 0) << "frame " << i << " went back";
        if (i > 0) {
            EXPECT_LE(steps[i], steps[i - 1] + 1) << "frame " << i << " sped up";
        }
        total += steps[i];
    }
    // About speed times the decay's time constant: 2 px/ms for 325 ms.
    EXPECT_GT(total, 500);
    EXPECT_LT(total, 700);
    EXPECT_EQ(g.nextFrameIn(100000), -1);
}

// A finger on a list that still coasts stops it and chooses nothing, however slowly the list
// went; on a list at rest a touch is a tap. The list coasts after a downward flick of
// 3 pixels a millisecond; each row lets it run some frames, then touches it a while later.
TEST(GestureRecognizerTest, ATouchOnACoastingListStopsItAndOnlyOneAtRestTaps) {
    auto flick = [](GestureRecognizer& g) {
        std::vector<Gesture> out;
        g.press(100, 100, 0, out);
        g.move(100, 300, 50, out);
        g.release(100, 400, 100, out);
    };
    // Runs frames, every frame time, from the flick's end; n < 0: all but -n of the coast's.
    auto runFrames = [](GestureRecognizer& g, int n, int coastFrames) {
        uint32_t now = 100;
        int frames = n < 0 ? coastFrames + n : n;
        for (int i = 0; i < frames; ++i) {
            now += GestureRecognizer::kFrameMs;
            std::vector<Gesture> out;
            g.frame(now, out);
        }
        return now;
    };
    GestureRecognizer whole;
    flick(whole);
    const int coastFrames = static_cast<int>(coast(whole, 100).size());
    ASSERT_GT(coastFrames, 60) << "a flick of 3 px/ms coasts for over a second";

    struct Case {
        const char* what;
        int frames;  // frames the coast runs before the touch (< 0: before its end)
        int lateMs;  // from the last frame to the press (< 0: the press came before it)
        const char* touch;
        const char* gestures;
    };
    const Case cases[] = {
        {"fast, just after the flick", 1, 10, "p 100 300 0 r 100 300 40", ""},
        {"slower than a flick can start", 50, 10, "p 100 300 0 r 100 300 40", ""},
        {"a crawl, a frame before it rests", -1, 10, "p 100 300 0 r 100 300 40", ""},
        {"a press read after a frame it came before", -1, -5, "p 100 300 0 r 100 300 40", ""},
        {"its frames late, still moving at the touch", 5, 200, "p 100 300 0 r 100 300 40", ""},
        {"its frames late, at rest by the touch", 5, 3000, "p 100 300 0 r 100 300 40",
         "tap 100 300"},
        {"come to rest", coastFrames, 10, "p 100 300 0 r 100 300 40", "tap 100 300"},
        {"the stopping finger drags on", 20, 10, "p 100 300 0 m 100 250 30 r 100 250 600",
         "scroll 50"},
        {"the touch after the stop taps", 20, 10,
         "p 100 300 0 r 100 300 40 p 100 300 600 r 100 300 640", "tap 100 300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureRecognizer g;
        flick(g);
        const uint32_t at =
            static_cast<uint32_t>(static_cast<int>(runFrames(g, c.frames, coastFrames)) + c.lateMs);
        // The touch's script, its times from the press on.
        std::istringstream in(c.touch);
        std::string shifted;
        for (std::string op; in >> op;) {
            int x = 0, y = 0;
            unsigned ms = 0;
            in >> x >> y >> ms;
            shifted += op + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(at + ms) + " ";
        }
        EXPECT_EQ(run(g, shifted), c.gestures);
        EXPECT_EQ(g.nextFrameIn(at + 1000), -1) << "the touch did not stop the coast";
    }
}

TEST(GestureRecognizerTest, AFingerThatRestsBeforeLiftingDoesNotFlick) {
    GestureRecognizer g;
    std::vector<Gesture> out;
    g.press(100, 600, 0, out);
    g.move(100, 400, 50, out);
    g.release(100, 400, 400, out);
    EXPECT_EQ(g.nextFrameIn(400), -1);
}

}  // namespace
