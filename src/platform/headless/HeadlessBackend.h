// The backend for tests: input comes from a script, every framework effect is recorded
// as one line of text, and nothing is drawn.
//
// Script lines (also accepted from a file, see fromEnvironment):
//   key NAME        a key press; NAME as in the key table (Left, F2, Return, ...) or 0xCODE
//   activate        the window gains the focus
//   deactivate      the window loses it
//   choose N        row N of the list box is chosen
//   answer N        the open dialog is answered with N (a choice index), or the open menu's
//                   entry with id N is chosen
//   seek N          the playing file plays from N thousandths of it on (a seek bar)
//   seek-show N     a finger holds the seek bar at N thousandths (shown, not sought)
//   wait MS         descriptors are served for MS milliseconds
//   terminate       a termination request (as SIGTERM)
// Blank lines and lines beginning with "#" are skipped. When the script runs out, the
// program is asked to end, as when a terminal hangs up.
#ifndef OMBRIVANE_PLATFORM_HEADLESS_HEADLESSBACKEND_H
#define OMBRIVANE_PLATFORM_HEADLESS_HEADLESSBACKEND_H

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend() = default;
    ~HeadlessBackend() override;

    // The backend the program takes when OMBRIVANE_BACKEND=headless: its script from the
    // file named by OMBRIVANE_SCRIPT, its recording appended to OMBRIVANE_RECORD (never through
    // a symbolic link).
    static std::unique_ptr<Backend> fromEnvironment();

    // Queues input, in order.
    void push(const InputEvent& e) { script.push_back(e); }
    void key(int code, int ascii = 0) { push({InputEvent::Key, code, ascii}); }
    void activate() { push({InputEvent::Activate}); }
    void deactivate() { push({InputEvent::Deactivate}); }
    void choose(int row) { push({InputEvent::ChooseRow, 0, row}); }
    void answer(int value) { push({InputEvent::Answer, 0, value}); }
    void wait(int ms) { push({InputEvent::Wait, 0, ms}); }
    void terminate() { push({InputEvent::Terminate}); }
    // Queues the lines of a script; returns false (queuing nothing) at a line it cannot read.
    bool loadScript(const std::string& text, std::string* error = nullptr);

    // The effects recorded so far, one per line, each ending in a line feed.
    std::string transcript() const;
    const std::vector<std::string>& effects() const { return lines; }
    void clearTranscript() { lines.clear(); }
    // Whether effects are recorded (on by default; benchmarks switch it off).
    void setRecording(bool on) { record = on; }
    // Scene drawn last, for tests that look at what would be on screen.
    int draws() const { return drawCount; }

    // Whether it claims to show the player's frames (as the window does); no, as a
    // terminal, unless a test says so. The frames themselves are not looked at.
    void setShowsFrames(bool shows) { frames = shows; }
    bool showsFrames() const override { return frames; }

    int inputFd() const override { return -1; }
    bool readInput(std::vector<InputEvent>& out) override;
    void draw(const Scene& scene) override;
    bool recording() const override { return record; }
    // Keeps the line as it is, and appends it to the recording file when there is one, its
    // controls escaped there (\x0a for a line feed).
    void note(const std::string& line) override;

  private:
    std::deque<InputEvent> script;
    std::vector<std::string> lines;
    bool record = true;
    int drawCount = 0;
    FILE* sink = nullptr;
    bool frames = false;
};

#endif
