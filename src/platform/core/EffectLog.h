// The effect log: framework calls written down as lines of text, so that a test can read
// back what the program did to the screen and the device. The widgets and the stand-ins
// below them write to it; the application points it at its backend.
#ifndef OMBRIVANE_PLATFORM_CORE_EFFECTLOG_H
#define OMBRIVANE_PLATFORM_CORE_EFFECTLOG_H

#include <string>

namespace platform {

class EffectLog {
  public:
    virtual ~EffectLog() = default;
    // Whether effect lines are kept; asked before every line, so it may change at any time.
    virtual bool recording() const { return false; }
    // Keeps one effect line (only called while recording() is true).
    virtual void note(const std::string& line) { (void)line; }
};

// Makes log the process's effect log (not owned; null: nothing is recorded).
void setEffectLog(EffectLog* log);
// True while the effect log keeps lines; cheap, so callers test it before formatting one.
bool recording();
// Hands one line to the effect log, if it records.
void note(const std::string& line);

}  // namespace platform

#endif
