// Turns a finger's presses, moves and releases into taps, double taps and scrolling, and a
// flick into scrolling that slows down by itself. It keeps no timer: it is told the time of
// every event, and while a flick coasts the caller's timer asks it for frames (nextFrameIn
// says when); at rest it asks for nothing.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_GESTURERECOGNIZER_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_GESTURERECOGNIZER_H

#include <cstdint>
#include <vector>

namespace graphical {

struct Gesture {
    enum Kind {
        Tap,        // at x, y
        DoubleTap,  // a second tap soon after a tap, near it (the first came as a Tap)
        Scroll,     // the content follows the finger by dy pixels (up: positive)
    };
    Kind kind;
    int x = 0;
    int y = 0;
    int dy = 0;
};

class GestureRecognizer {
  public:
    // Distances in pixels at scale 1, grown with scale.
    explicit GestureRecognizer(double scale = 1);
    void setScale(double scale);

    // Each takes the time of the event in milliseconds (any clock that does not go back)
    // and appends what the event completes.
    void press(int x, int y, uint32_t ms, std::vector<Gesture>& out);
    void move(int x, int y, uint32_t ms, std::vector<Gesture>& out);
    void release(int x, int y, uint32_t ms, std::vector<Gesture>& out);
    // A frame of a coasting flick at time ms: the scrolling since the last one.
    void frame(uint32_t ms, std::vector<Gesture>& out);

    // Milliseconds until the next frame is due while a flick coasts (0: now); -1 at rest.
    int nextFrameIn(uint32_t ms) const;
    bool coasts() const { return coasting; }
    // The coast has reached the end of what it moves: it stops there.
    void stopCoast() { coasting = false; }
    double scaleOf() const { return scale; }
    // The last tap chose something (a row, a back row): a second tap that would make it a
    // double tap is dropped, so that it does not choose in what the first one opened.
    void endGesture();

    static constexpr int kFrameMs = 16;

  private:
    struct Sample {
        uint32_t ms;
        int y;
    };
    double velocity(uint32_t ms) const;

    double scale;
    bool down = false;
    bool dragging = false;
    bool stopper = false;  // this press stopped a coasting flick: it chooses nothing
    int startX = 0, startY = 0, lastY = 0;
    std::vector<Sample> samples;
    // The last tap, for a double tap.
    bool tapped = false;
    bool swallowNext = false;
    uint32_t tapMs = 0;
    int tapX = 0, tapY = 0;
    // The coast: pixels per millisecond, the pixels not yet given out, the last frame.
    bool coasting = false;
    double speed = 0;
    double carry = 0;
    uint32_t frameMs = 0;
};

}  // namespace graphical

#endif
