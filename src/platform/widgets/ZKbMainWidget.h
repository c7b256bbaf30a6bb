// The framework's keyboard main window: a header with the title, a body (the content
// widget) and a soft key bar; full-screen mode gives the whole screen to the body.
#ifndef OMBRIVANE_PLATFORM_ZKBMAINWIDGET_H
#define OMBRIVANE_PLATFORM_ZKBMAINWIDGET_H

#include <memory>
#include <vector>

#include "QString.h"
#include "QWidget.h"
#include "VideoFrame.h"

class ZSoftKey;

// One line of the help a window shows while its body is hidden.
struct ZKeyHelpLine {
    int key;       // the key code
    QString text;  // what the key does, as the user reads it
};

class ZKbMainWidget : public QWidget {
    Q_OBJECT
  public:
    ZKbMainWidget(int headerType, QWidget* parent, const char* name, WFlags f);
    ~ZKbMainWidget() override;

    void setMainWidgetTitle(const QString& title);
    const QString& mainWidgetTitle() const { return title; }
    // Makes widget the body. The window does not take ownership.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return content; }
    // Installs the soft key bar. The window does not take ownership.
    void setCSTWidget(ZSoftKey* softKey);
    ZSoftKey* cstWidget() const { return cst; }
    // (true, false): header and soft key bar go, the body takes the screen;
    // (false, false): the normal layout comes back.
    virtual void setFullScreenMode(bool fullScreen, bool keepTitle);
    bool isFullScreenMode() const { return fullScreen; }
    // The keys the window answers while its body is hidden, in the order the help lists
    // them. Drawing state only: a backend shows it, naming each key in its own terms.
    void setKeyHelp(const std::vector<ZKeyHelpLine>& lines) { keyHelpLines = lines; }
    const std::vector<ZKeyHelpLine>& keyHelp() const { return keyHelpLines; }
    // What is going on, shown with the key help while the body is hidden: the first line
    // heads the screen, then comes the first help line (the key that leaves), then the other
    // lines and the rest of the help; a screen too small for all drops lines from the bottom.
    // Recorded as one "status" line when it changes.
    void setStatusLines(const std::vector<QString>& lines);
    const std::vector<QString>& statusLines() const { return status; }
    // What a touch can do while the body is hidden: buttons, and the two soft keys of the
    // playing screen, each pressing the key with its code. Drawing state only.
    void setPlayingControls(const std::vector<ZKeyHelpLine>& buttons, const ZKeyHelpLine& left,
                            const ZKeyHelpLine& right);
    const std::vector<ZKeyHelpLine>& playingButtons() const { return buttons; }
    const ZKeyHelpLine& playingLeftKey() const { return leftControl; }
    const ZKeyHelpLine& playingRightKey() const { return rightControl; }
    // Whether something (the player) draws a picture into the window while the body is
    // hidden, so that a backend leaves room for it. Drawing state only.
    void setPictureShown(bool shown);
    bool pictureShown() const { return picture; }
    // The player's newest frame, for a backend that shows frames (null: none yet), and the
    // quarter turns clockwise (0 to 3) that make it upright. Drawing state only; the window
    // shares the frame with whoever gave it.
    void setPictureFrame(std::shared_ptr<const VideoFrame> frame);
    const std::shared_ptr<const VideoFrame>& pictureFrame() const { return frame; }
    void setPictureTurns(int quarterTurns);
    int pictureTurns() const { return turns; }
    // What a sound says of itself (its title, artist and album, those it has), which a screen
    // made for a finger shows in place of the key help. Drawing state only.
    void setPlayingTags(const std::vector<QString>& lines);
    const std::vector<QString>& playingTags() const { return tags; }
    // Where playback is, shown after the status lines while the body is hidden: the time as
    // text ("0:12 / 1:00"; null text for none) and, for a seek bar, the position and the
    // length in seconds (-1 when not known). Drawing state only, not recorded: it changes
    // every second.
    void setPlayingTime(const QString& text, double position, double length);
    const QString& playingTimeText() const { return timeText; }
    double playingPosition() const { return position; }
    double playingLength() const { return length; }
    // Whether the file plays on (not paused, at its end or failed), so that a backend lets
    // what a touch showed go by itself only then. Drawing state only.
    void setPlaysOn(bool on);
    bool playsOn() const { return playing; }
    // A passing note under the time (the volume just set); null text for none.
    void setPlayingNote(const QString& text);
    const QString& playingNote() const { return note; }
    // The folder on show, for a line under the title; null text for none. Drawing state only.
    void setFolderLine(const QString& folder);
    const QString& folderLine() const { return folder; }

    // Keys go the way the framework routes them: the soft keys while their bar is shown
    // (F9 left, F10 right), then the body while it is shown, then keyPressEvent. A close
    // event presses the right soft key (false when it has no action); row choices, row
    // highlights and scrolling go to the body while it is shown.
    bool event(QEvent* e) override;

  private:
    void routeKey(QKeyEvent* e);

    QString title;
    QWidget* content = nullptr;
    ZSoftKey* cst = nullptr;
    bool fullScreen = false;
    std::vector<ZKeyHelpLine> keyHelpLines;
    std::vector<QString> status;
    std::vector<ZKeyHelpLine> buttons;
    ZKeyHelpLine leftControl = {0, QString()};
    ZKeyHelpLine rightControl = {0, QString()};
    bool picture = false;
    std::shared_ptr<const VideoFrame> frame;
    int turns = 0;
    std::vector<QString> tags;
    QString timeText;
    double position = -1;
    double length = -1;
    bool playing = false;
    QString note;
    QString folder;
};

#endif
