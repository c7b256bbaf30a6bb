// The player session: the one owner of what playback is at any moment. It holds the running
// player's process and stream, the pipe its decoded frames come through, the state (starting,
// playing, paused, ended, failed) and its changes, the clock (position and length as the player
// answers them) and the queue of files that playback moves through. The window asks it and draws;
// it knows nothing of the screen, the event loop or the device.
//
// The caller builds the player's command line, watches the descriptors the session names with
// its loop and calls the matching read when one is ready. Not thread-safe: one thread.
#ifndef OMBRIVANE_PLAYER_PLAYERSESSION_H
#define OMBRIVANE_PLAYER_PLAYERSESSION_H

#include <memory>
#include <string>
#include <vector>

#include "DuplexStream.h"
#include "FramePipe.h"
#include "PlayerEnd.h"
#include "QString.h"
#include "VideoFrame.h"

// How a player is started: its shell command line in two parts and what is known beforehand.
struct PlayerStart {
    // The command line up to the file: the player and its options, ending in a blank.
    std::string options;
    // The rest of it, the file's word quoted for the shell.
    std::string file;
    // The player hands its decoded frames over through a pipe the session makes for this run;
    // the option that names it goes between the two parts.
    bool frames = false;
    // Where the command line starts the file (-ss), and its length as far as the probe knows
    // (0: not known) until the player says.
    double startAt = 0;
    double length = 0;
};

class PlayerSession {
  public:
    enum State {
        Idle,      // no player
        Starting,  // the player runs; its file has not started to play yet
        Playing,
        Paused,
        Ended,   // the file played to its end; the player waits (-idle)
        Failed,  // the player could not play the file, or has ended itself
    };
    // What a read found that the screen shows, as bits.
    // A frame read is a FrameCame; the frames' end (either way) is a StateChanged.
    enum Heard {
        Nothing = 0,
        StateChanged = 1,
        ClockChanged = 2,
        VolumeChanged = 4,
        FrameCame = 8,
    };

    PlayerSession() = default;
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Starts the player as how says, stopping one still running first: true, or false, Idle,
    // with nothing left behind and either why the frame pipe could not be made in *why or, with
    // *why empty, errno as the player's pipe left it.
    bool start(const PlayerStart& how, std::string* why);
    // The same for a whole shell command line, without frames.
    bool start(const char* command, double startAt = 0, double length = 0);
    // The stop sequence: "quit", the player's goodbye read for a bounded time, the stream
    // closed (its command waited for, bounded), then the frame pipe removed, and Idle again.
    // Nothing when Idle.
    void stop();
    // Writes one command line; a player that does not take it in time loses it. Nothing Idle.
    void send(const char* text);

    State state() const;
    bool running() const { return static_cast<bool>(stream_); }
    // The file has ended, either way (played to its end, or failed).
    bool ended() const { return state() == Ended || state() == Failed; }

    // The pause as the session counts it, and the four ways it changes. pauseKey sends the
    // pause command and toggles it; the pause is the user's own from then on. A command
    // ends a pause (true when it did). Losing the focus pauses a running player (true when it
    // did); regaining it lifts only the pause that losing it made (true when it did).
    bool paused() const { return paused_; }
    void pauseKey(const char* pauseCommand);
    bool command(const char* text);
    bool deactivate(const char* pauseCommand);
    bool activate(const char* pauseCommand);

    // Asks the player where it is (and, until it has said, how long the file is), in the
    // form that keeps a pause as it is; the answers come on its output.
    void askTime();
    // Asks the player for its volume and whether it is muted, keeping a pause as it is.
    void askVolume();
    // Seconds into the file and its length as last answered; -1 when not known yet.
    double position() const { return position_; }
    double length() const { return length_; }
    // The volume in per cent, -1 when not known; whether the sound is off.
    int volume() const { return volume_; }
    bool muted() const { return muted_; }

    // Descriptors for the loop while a player runs (-1 for none): its output, its error
    // output, and one that becomes readable when its process has ended.
    int outputFd() const;
    int errorFd() const;
    int endFd() const;
    // Reads what the player said on its output, without blocking: the Heard bits of what
    // changed. Once outputEnded() the output descriptor is done with.
    int readOutput();
    bool outputEnded() const { return outputEnded_; }
    // Copies what waits on its error output to the program's; true once that has ended.
    bool readErrors();
    // Whether the player's process has ended (and the rest of its group been ended).
    bool checkEnded();
    // The last line the player wrote to its error output, empty for none.
    QString lastErrorLine() const;

    // The frames, where the start asked for them: the descriptor to watch (-1 once they have
    // ended, and without them), and the read for when it is ready, without blocking: the
    // Heard bits. Frames that break off fail the file: the player is told to quit, and the
    // pipe goes; frames that end between two frames leave the last one.
    int frameFd() const { return frames_ ? frames_->fd() : -1; }
    int readFrames();
    // The newest whole frame of this run, null before the first; the caller may keep it.
    const std::shared_ptr<const VideoFrame>& newestFrame() const { return frame_; }
    bool framesCame() const { return static_cast<bool>(frame_); }
    // Why the frames broke off, in words for the screen; empty unless they did.
    const std::string& frameFailure() const { return frameFailure_; }

    // The queue: the files playback moves through, in order, and the one playing. A queue
    // of its own for each chosen file; next and previous step through it (false at its ends).
    void setQueue(std::vector<QString> files, size_t current);
    const QString& current() const;
    bool hasNext() const { return index_ + 1 < queue_.size(); }
    bool hasPrevious() const { return index_ > 0 && index_ < queue_.size(); }
    bool next();
    bool previous();

    // Reads one line of the player's output into the clock and the volume: the Heard bits.
    int takeAnswer(const std::string& line);

  private:
    // Logs how the screen kept up with the frames, then removes their pipe.
    void closeFrames();

    // Declared before the stream, so that the player has ended before its pipe goes.
    std::unique_ptr<FramePipe> frames_;
    std::shared_ptr<const VideoFrame> frame_;
    std::string frameFailure_;
    DuplexStream stream_;
    PlayerEnd fileEnd_;
    std::string line_;  // the unfinished line of output
    bool outputEnded_ = false;
    bool paused_ = false;
    bool pausedByFocus_ = false;
    double position_ = -1;
    double length_ = -1;
    bool lengthAnswered_ = false;  // the player's own word, over the probe's
    int volume_ = -1;
    bool muted_ = false;
    std::vector<QString> queue_;
    size_t index_ = 0;
};

// Time as the playing screen shows it: "m:ss", or "h:mm:ss" from an hour on; seconds are
// cut, never rounded up. A negative time shows as "-:--".
std::string clockText(double seconds);

// Seconds as the player writes them ("12", "59.96"), read in any locale: false, *seconds
// untouched, for anything else (a sign, an exponent, trailing text, more than 1e9).
bool parseSeconds(const std::string& text, double* seconds);

#endif
