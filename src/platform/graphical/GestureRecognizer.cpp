// Taps, double taps, drags and flicks from a finger's presses, moves and releases.
#include "GestureRecognizer.h"

#include <cmath>
#include <cstdlib>

namespace graphical {

namespace {

// A finger wobbles by a few pixels as it taps; more than this is a drag.
constexpr int kSlop = 10;
// A second tap this soon and this near makes a double tap.
constexpr uint32_t kDoubleTapMs = 350;
constexpr int kDoubleTapReach = 40;
// The finger's speed is measured over its last moves; a finger that rested before it
// lifted does not flick.
constexpr uint32_t kVelocityWindowMs = 100;
// Slower than this (pixels a millisecond) a release is no flick, and a coast ends.
constexpr double kFlickSpeed = 0.3;
constexpr double kRestSpeed = 0.05;
// The coast loses speed as e^(-t / kCoastMs).
constexpr double kCoastMs = 325;

}  // namespace

GestureRecognizer::GestureRecognizer(double scale) : scale(scale) {}

void GestureRecognizer::setScale(double s) {
    scale = s;
}

void GestureRecognizer::press(int x, int y, uint32_t ms, std::vector<Gesture>&) {
    // A finger on a list that still moves stops it, and that touch chooses nothing, however
    // slowly it went: the row under the finger is not the one the user aimed at. A coast whose
    // frames are late (a busy loop) counts as at rest once it would have come to rest by now.
    // (A press read after the last frame may have come before it.)
    const double since = ms > frameMs ? static_cast<double>(ms - frameMs) : 0;
    stopper = coasting && (since <= kFrameMs ||
                           std::fabs(speed) * std::exp(-since / kCoastMs) >= kRestSpeed * scale);
    coasting = false;
    carry = 0;
    down = true;
    dragging = false;
    startX = x;
    startY = y;
    lastY = y;
    samples.assign(1, {ms, y});
}

void GestureRecognizer::move(int x, int y, uint32_t ms, std::vector<Gesture>& out) {
    if (!down) return;
    if (!dragging) {
        int reach = static_cast<int>(kSlop * scale);
        if (std::abs(x - startX) <= reach && std::abs(y - startY) <= reach) return;
        dragging = true;
    }
    if (y != lastY) out.push_back({Gesture::Scroll, x, y, lastY - y});
    lastY = y;
    samples.push_back({ms, y});
    while (samples.size() > 2 && ms - samples.front().ms > kVelocityWindowMs)
        samples.erase(samples.begin());
}

double GestureRecognizer::velocity(uint32_t ms) const {
    if (samples.size() < 2 || ms - samples.back().ms > kVelocityWindowMs) return 0;
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    if (last.ms == first.ms) return 0;
    return static_cast<double>(first.y - last.y) / static_cast<double>(last.ms - first.ms);
}

void GestureRecognizer::release(int x, int y, uint32_t ms, std::vector<Gesture>& out) {
    if (!down) return;
    move(x, y, ms, out);
    down = false;
    if (dragging) {
        tapped = false;
        double v = velocity(ms);
        if (std::fabs(v) >= kFlickSpeed * scale) {
            coasting = true;
            speed = v;
            carry = 0;
            frameMs = ms;
        }
        return;
    }
    if (stopper) return;
    int reach = static_cast<int>(kDoubleTapReach * scale);
    bool second = tapped && ms - tapMs <= kDoubleTapMs && std::abs(x - tapX) <= reach &&
                  std::abs(y - tapY) <= reach;
    if (second) {
        tapped = false;
        if (!swallowNext) out.push_back({Gesture::DoubleTap, x, y, 0});
        swallowNext = false;
        return;
    }
    swallowNext = false;
    tapped = true;
    tapMs = ms;
    tapX = x;
    tapY = y;
    out.push_back({Gesture::Tap, x, y, 0});
}

void GestureRecognizer::frame(uint32_t ms, std::vector<Gesture>& out) {
    if (!coasting || ms <= frameMs) return;
    double t = static_cast<double>(ms - frameMs);
    // Distance covered while the speed decays from speed to speed * e^(-t / tau).
    double decay = std::exp(-t / kCoastMs);
    carry += speed * kCoastMs * (1 - decay);
    speed *= decay;
    frameMs = ms;
    int whole = static_cast<int>(carry);
    carry -= whole;
    if (whole) out.push_back({Gesture::Scroll, startX, lastY, whole});
    if (std::fabs(speed) < kRestSpeed * scale) coasting = false;
}

int GestureRecognizer::nextFrameIn(uint32_t ms) const {
    if (!coasting) return -1;
    uint32_t due = frameMs + kFrameMs;
    return ms >= due ? 0 : static_cast<int>(due - ms);
}

void GestureRecognizer::endGesture() {
    swallowNext = true;
}

}  // namespace graphical
