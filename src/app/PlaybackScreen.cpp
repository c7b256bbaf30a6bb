// The playing screen: what the window shows of the session (the file, its state, the time,
// a passing note of the volume), the key help and the controls a touch shows, all made from
// the one table of playback keys.
#include "ZFileSelectDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "PlaybackKeys.h"
#include "Settings.h"
#include "TimerCall.h"
#include "ZConfig.h"

namespace {

// The clock is asked about once a second while the file plays, and never while it does not.
constexpr int kClockMs = 1000;
// How long a note of the volume stays.
constexpr int kNoteMs = 2000;

}  // namespace

TimerCall& ZFileSelectDialog::clock() {
    if (!clockTimer) clockTimer = std::make_unique<TimerCall>([this] { session.askTime(); });
    return *clockTimer;
}

QString ZFileSelectDialog::stateText(int state) const {
    using namespace settings;
    QString text;
    switch (state) {
        case PlayerSession::Ended:
            // Played to its end: what the player said on the way is no news.
            text = config->readEntry(kLanguageGroup, kEndedKey, QString());
            break;
        case PlayerSession::Failed: {
            // Frames that broke off are the news: the player was told to quit for them.
            const std::string& frames = session.frameFailure();
            QString said =
                frames.empty() ? session.lastErrorLine() : QString::fromUtf8(frames.c_str());
            text = said.isEmpty()
                       ? config->readEntry(kLanguageGroup, kEndedKey, QString())
                       : config->readEntry(kLanguageGroup, kEndedWithKey, QString()).arg(said);
            break;
        }
        case PlayerSession::Paused:
            text = config->readEntry(kLanguageGroup, kPausedKey, QString());
            break;
        default:
            text = config->readEntry(kLanguageGroup, kPlayingKey, QString());
            break;
    }
    return text;
}

void ZFileSelectDialog::showPlaybackStatus() {
    using namespace settings;
    const PlayerSession::State now = session.state();
    setStatusLines({playingName, picture, stateText(now)});
    followEndWithDisplay(now == PlayerSession::Ended);
    // The clock runs while the file plays: no wake-up while paused, ended or at rest; and
    // only then do the controls a tap showed go by themselves.
    const bool playsOn = now == PlayerSession::Playing || now == PlayerSession::Starting;
    setPlaysOn(playsOn);
    if (playsOn) {
        if (!clock().isActive()) clock().start(kClockMs);
    } else {
        clock().stop();
    }
    showTime();
    // The soft keys say what they do now: pause, resume or replay; stop, or back to the list.
    showPlayingControls(playingButtons());
    // An ended player draws no picture any more; what it said shows instead.
    setPictureShown(hasPicture && !session.outputEnded() && session.frameFailure().empty());
}

void ZFileSelectDialog::showTime() {
    const double of = session.length();
    // Where a finger holding the seek bar points, until it lets go; else where the file is.
    const double at = seekShown >= 0 && of > 0 ? of * seekShown / 1000 : session.position();
    std::string text = clockText(at < 0 ? 0 : at);
    if (of > 0) text += " / " + clockText(of);
    setPlayingTime(QString::fromUtf8(text.c_str()), at, of);
}

void ZFileSelectDialog::showVolume() {
    using namespace settings;
    if (session.volume() < 0 && !session.muted()) return;
    setPlayingNote(session.muted() ? config->readEntry(kLanguageGroup, kMutedKey, QString())
                                   : config->readEntry(kLanguageGroup, kVolumeKey, QString())
                                         .arg(QString::number(session.volume())));
    if (!noteTimer) noteTimer = std::make_unique<TimerCall>([this] { setPlayingNote(QString()); });
    noteTimer->start(kNoteMs, true);
}

void ZFileSelectDialog::readPlaybackHelp() {
    // The way out first: a small screen keeps the top of the help.
    std::vector<ZKeyHelpLine> lines;
    std::vector<std::string> explained;
    for (int stopFirst = 1; stopFirst >= 0; --stopFirst)
        for (const PlaybackKey& key : playbackKeys()) {
            if ((key.kind == PlaybackKeyKind::Stop) != (stopFirst == 1)) continue;
            if (std::find(explained.begin(), explained.end(), key.helpKey) != explained.end())
                continue;
            explained.push_back(key.helpKey);
            lines.push_back(
                {key.code, config->readEntry(settings::kLanguageGroup, key.helpKey, QString())});
        }
    setKeyHelp(lines);
    readPlayingControls();
}

void ZFileSelectDialog::readPlayingControls() {
    // The buttons in the order their rows give them.
    std::vector<const PlaybackKey*> placed;
    for (const PlaybackKey& key : playbackKeys())
        if (key.place == ControlPlace::Button) placed.push_back(&key);
    std::stable_sort(placed.begin(), placed.end(), [](const PlaybackKey* a, const PlaybackKey* b) {
        return a->order < b->order;
    });
    std::vector<ZKeyHelpLine> buttons;
    for (const PlaybackKey* key : placed)
        buttons.push_back(
            {key->code, config->readEntry(settings::kLanguageGroup, key->controlKey, QString())});
    showPlayingControls(buttons);
}

void ZFileSelectDialog::showPlayingControls(const std::vector<ZKeyHelpLine>& buttons) {
    using namespace settings;
    // The soft keys press the keys of their rows, as those keys do.
    const PlaybackKey* left = nullptr;
    const PlaybackKey* right = nullptr;
    for (const PlaybackKey& key : playbackKeys()) {
        if (key.place == ControlPlace::LeftSoft && !left) left = &key;
        if (key.place == ControlPlace::RightSoft && !right) right = &key;
    }
    const bool ended = session.ended();
    const bool replays = session.state() == PlayerSession::Ended;
    const char* leftLabel = !left              ? nullptr
                            : replays          ? kControlReplayKey
                            : session.paused() ? kControlResumeKey
                                               : left->controlKey;
    const char* rightLabel = !right ? nullptr : ended ? kControlListKey : right->controlKey;
    auto label = [this](const char* key) {
        return key ? config->readEntry(kLanguageGroup, key, QString()) : QString();
    };
    setPlayingControls(buttons, {left ? left->code : 0, label(leftLabel)},
                       {right ? right->code : 0, label(rightLabel)});
}
