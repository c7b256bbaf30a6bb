// Where files were stopped, so that one opened again starts there: a small text file in the
// user's state folder ($XDG_STATE_HOME/ombrivane/positions), one line a file ("SECONDS PATH"),
// the most recently stopped first, at most kResumeKept of them. Every change is made on the
// file's text at that moment and written whole (io/AtomicFile), so copies of the program that
// run at once keep each other's lines. A file that is not such a list is ignored, and the next
// change replaces it.
#ifndef OMBRIVANE_PLAYER_RESUMEPOSITIONS_H
#define OMBRIVANE_PLAYER_RESUMEPOSITIONS_H

#include <string>

// How many files the list remembers: the oldest go first.
constexpr int kResumeKept = 300;

// The list at file (bytes as the system takes them); nothing is read or written until a call.
class ResumePositions {
  public:
    explicit ResumePositions(std::string file);
    // The list in the user's state folder; its file is empty text when no home is known.
    static ResumePositions userList();

    // Where media was stopped, in seconds; 0 when it is not in the list (or the list is
    // damaged or cannot be read).
    double positionOf(const std::string& media) const;
    // Puts media at the head of the list at seconds (a position of 0 or less takes it out).
    // False, errno set, when the list could not be written; its folder is made, private.
    bool remember(const std::string& media, double seconds) const;

  private:
    std::string file;
};

#endif
