// The program's one window: the directory browser in a list, the soft keys and their
// menu, and the control of the player while a file plays.
#ifndef OMBRIVANE_APP_ZFILESELECTDIALOG_H
#define OMBRIVANE_APP_ZFILESELECTDIALOG_H

#include <cstdio>
#include <memory>
#include <vector>

#include "ChildOutput.h"
#include "ClipTags.h"
#include "PlayerSession.h"
#include "QString.h"
#include "ZKbMainWidget.h"

class QEvent;
class QKeyEvent;
class ResumePositions;
class TimerCall;
class ZConfig;
class ZListBox;
class ZOptionsMenu;
class ZSoftKey;

// The list's row layout: an icon column, then a text column. The window builds its list
// with it, and the browser builds every row that way.
inline const char kRowLayout[] = "%I%M";

// The program's directory, with its trailing "/": the running executable's (links
// resolved), else, where the kernel cannot say, argv[0] up to and including its last "/",
// empty without one.
QString applicationDir();
// The system's wording for an errno value.
QString systemReason(int error);

// The running executable's resolved path as /proc/self/exe names it, or null text when it
// cannot be read.
QString runningExecutableFromKernel();
// What applicationDir asks, runningExecutableFromKernel unless a test places the program
// elsewhere (or sets null, to leave it to argv[0]).
extern QString (*runningExecutable)();

class ZFileSelectDialog : public ZKbMainWidget {
    Q_OBJECT
  public:
    // Reads the settings, builds the list, soft keys and menu, and lists the last directory.
    explicit ZFileSelectDialog(QWidget* parent = nullptr);
    // Deletes the list and the soft key bar; the menu goes with the window as its child.
    ~ZFileSelectDialog() override;

    // Pauses on losing the focus and resumes on regaining it, then hands e to the base.
    bool event(QEvent* e) override;
    // Shows the window, then what the first listing had to give up, if anything.
    void show() override;

    // Fills the list with the directory at path: folders, then the files the filter passes.
    void listDirectory(const QString& path);
    // Probes the file, switches window and device to playback and starts the player.
    void playFile(QString path);
    // Raises (true) or restores (false) the processor's operating point.
    void setCpuBoost(bool raise);
    // Writes one command line to the player and flushes it; nothing without a player.
    void sendCommand(const char* text);

  protected:
    // While playing, turns keys into player commands; while idle, Back chooses the back row
    // (the list leaves that key to the window).
    void keyPressEvent(QKeyEvent* e) override;

  private slots:
    void slotSelected(int row);
    void slotAbout();
    void slotCPUSpeed();
    void slotQuit();

  private:
    // Lists path into the list, the cursor on the folder named focus where there is one,
    // else on the first row; false with errno set, the rows on show and the directory on
    // show untouched, when path cannot be listed. With entered (the text of the row chosen),
    // the rows on show are kept aside as the parent of path rather than disposed of.
    bool fillList(const QString& path, const QString& focus = QString(),
                  const QString* entered = nullptr);
    // Lists path, else the nearest of its parents that can be listed (a relative path ends
    // at the working folder), else the root; the cursor on focus as fillList places it.
    void listNearest(const QString& path, const QString& focus = QString());
    // The first listing: listNearest of path; one that runs out of memory is given up for
    // the nearest parent, else the home folder, and told once the window shows.
    void listFirst(const QString& path);
    // Shows the parent kept aside again when the back row leads to it and the directory has
    // not changed since it was read (one stat); false, nothing changed, otherwise.
    bool backToKeptParent();
    // Chooses the list's first back row, as a tap on it would; nothing where there is none.
    void chooseBackRow();
    // Tells the user that path could not be opened, and why (an errno value).
    void tellCannotOpen(const QString& path, int error);
    // Shows the "LANGUAGE" wording under key, its "%1" and "%2" filled with first and
    // second, in the framework's message dialog; returns when the user has closed it.
    void tellUser(const char* key, const QString& first, const QString& second);
    // Tells the user that a setting could not be stored (an errno value): every time for a
    // lock another program holds, once a run for a file that cannot be written.
    void tellNotStored(int error);

    // Starts the player on path from startAt seconds (-1: where it was last left, for a
    // file that resumes), switching window and device to playback unless they are; the
    // player playing goes first. False when nothing plays (the list is back).
    bool startFile(const QString& path, double startAt);
    // Plays from thousandths of the file on (a seek bar's tap or drag).
    void seekTo(int thousandths);
    // Gives the display its time-out back while the file on show is at its end, and holds
    // it off again once it plays: an ended file holds the screen no more than a pause does.
    void followEndWithDisplay(bool atEnd);
    // What the playing screen says of a file without a picture: a sound, or an empty file.
    QString withoutPictureLabel(const QString& path) const;
    // Ends the player of the file playing and remembers where it was left; the screen stays.
    void leaveFile();
    // The stop key: ends the player, gives the screen, display and processor back.
    void stopPlayback();
    // At the end of a file, as the settings say: the next file, or the list after the last.
    // False when playback stays on the ended file.
    bool playThrough();
    // Reads what the player writes, so that it never blocks on a full socket: its answers
    // and the end of its file, which the screen then shows.
    void drainPlayerOutput();
    // Copies the player's error output to the log, keeping its last line for the screen.
    void drainPlayerErrors();
    // The playing screen's status: the file, what the probe found, paused or ended.
    void showPlaybackStatus();
    // The wording of a session's state (a PlayerSession::State) on the playing screen.
    QString stateText(int state) const;
    // The time on the playing screen, from the session's clock.
    void showTime();
    // A passing note of the volume, from the session's last answer.
    void showVolume();
    // Gives the window the playing screen's help: each playback key with its label.
    void readPlaybackHelp();
    // Gives the window the playing screen's buttons, each with its label.
    void readPlayingControls();
    // The playing screen's buttons and its soft keys, labelled for the state it is in.
    void showPlayingControls(const std::vector<ZKeyHelpLine>& buttons);
    // The timer that asks the player for the time while the file plays.
    TimerCall& clock();
    // Whether the file playing resumes when opened again, now that it is known to be seconds
    // long (a video does; a sound longer than 20 minutes does too).
    void noteLength(double seconds);
    // The list of where files were left, in the user's state folder.
    ResumePositions resumePositions() const;

    // Where the window shows frames (PlaybackPicture.cpp): starts the probes that run beside
    // the player: the player's own (size, tags) and the picture's (its turn, a sound's cover,
    // tags); each tells the screen when it ends.
    void startPictureProbes(const QString& path, const QString& probePlayer);
    // Starts the player's own probe, once the player has said something of its file.
    void startMediaProbe();
    void startProbe(ChildOutput& probe, const std::string& command,
                    void (ZFileSelectDialog::*done)());
    void closeProbe(ChildOutput& probe);
    void mediaProbed();
    void pictureProbed();
    void coverRead();
    // The title, artist and album for the screen, in place of the key help in the window.
    void showTags(const ClipTags& tags);
    // Has the session read the frames waiting and shows the newest, and the frames' end.
    void readFrames();
    // Puts the session's newest frame on show; the first one shows the picture and its size.
    void showFrame();
    // The turn that makes the picture upright is still being read, and the frames wait for
    // it (for a moment at most), so that none shows on its side.
    bool turnAwaited() const;
    // The playing screen names the picture's size as it shows: width by height samples at
    // their display aspect (0: square samples), turned as the window turns it.
    void nameSize(int width, int height, double aspect);
    // Ends the probes beside the player and takes its picture and tags off the window.
    void clearPicture();

    ZListBox* listBox;
    ZSoftKey* softKey;
    ZOptionsMenu* optionsMenu;
    QString nameFilter;
    // The order of the rows, as QDir's sort flags: by code point, or natural.
    int nameOrder;
    QString currentDir;
    QString lastDir;
    bool isPlaying;
    int displayTimeout;
    int savedCpuOp;
    // The user has been told that the settings file cannot be written.
    bool toldNotStored;
    // The first listing ran out of memory: the window says so when it shows.
    bool noMemoryAtStart = false;
    // What the playing screen says: the file's name and the probe's picture size or "audio".
    QString playingName;
    QString picture;
    // The window shows a picture: the player's frames (or a sound's cover) have come.
    bool hasPicture;
    // The file playing has a picture; it starts where it was left when opened again (a
    // video, or a long sound), and started at resumedAt seconds.
    bool isVideo;
    // The display has its time-out back because the file on show is at its end.
    bool displayBackAtEnd = false;
    bool resumable;
    double resumedAt;
    // Where a finger holding the seek bar points, in thousandths of the file, shown (the time,
    // the bar) in place of where the file is until the finger lets go; -1: nowhere.
    int seekShown = -1;
    // The probes beside the player, the file they ask about and the tags they found.
    ChildOutput mediaProbe;
    ChildOutput pictureProbe;
    ChildOutput coverProbe;
    QString playingPath;
    QString playingProbePlayer;
    bool mediaProbeDue = false;
    std::vector<QString> playingTags;
    // A frame of the player's is on show (a sound's cover is not one).
    bool framesShown = false;
    // The bound of the frames' wait for the turn, and whether it has passed for this file.
    std::unique_ptr<TimerCall> turnWait;
    bool turnWaitOver = false;
    // The picture's size as last learnt (from its frames or the probe), named again once its
    // turn is known; 0 by 0 when none is known.
    int sizeWidth = 0;
    int sizeHeight = 0;
    double sizeAspect = 0;
    bool hiSpeedMode;
    // The player, its frames, state, clock and queue: what playback is
    // (player/PlayerSession.h).
    PlayerSession session;
    std::unique_ptr<TimerCall> clockTimer;
    std::unique_ptr<TimerCall> noteTimer;
    ZConfig* config;
    // What the browser knows of the listing on show and of the parent kept aside (Browser.cpp).
    struct Browsing;
    struct BrowsingDeleter {
        void operator()(Browsing* b) const;
    };
    std::unique_ptr<Browsing, BrowsingDeleter> browsing;

    friend struct ZFileSelectDialogMeta;
};

#endif
