// Where the playing player says that its file has ended, read from its output.
//
// With "-idle" the player stays alive at the end of its file, so its end is not the end of
// the file; and the file's end is not said in the ID_ lines. At the global verbose level
// ("-msglevel global=6") it writes "EOF code: N" once a file has played to its end, seeks
// past the end included; a file it cannot open is "Playing NAME." followed by an empty
// line, with no "Starting playback..." between them.
#ifndef OMBRIVANE_PLAYER_PLAYEREND_H
#define OMBRIVANE_PLAYER_PLAYEREND_H

#include <cstddef>
#include <string>

// The player option that makes it say the end of a file, with its trailing blank.
extern const char kPlayerEndOption[];

// Reads the output of one player run, in whatever pieces it arrives. A plain value; it
// holds at most one unfinished line of the output (cut at a few hundred bytes).
class PlayerEnd {
  public:
    enum State {
        Opening,   // before the file plays, or nothing said yet
        Playing,   // "Starting playback..."
        Finished,  // the file played to its end
        Failed,    // the player could not open or play the file
    };

    // Takes the next bytes of output and returns the state after them.
    State feed(const char* bytes, size_t size);
    State state() const { return state_; }
    // The file has ended, either way.
    bool ended() const { return state_ == Finished || state_ == Failed; }

  private:
    void takeLine(const std::string& line);

    std::string line_;
    bool opened_ = false;  // "Playing NAME." seen
    State state_ = Opening;
};

#endif
