// The test backend: input from a script, every framework effect recorded as a line.
#include "HeadlessBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KeyNames.h"
#include "VisibleText.h"

// Plays a script as the program's input and keeps a log of what happens. fromEnvironment() loads
// the script and opens the recording; loadScript() turns text into a queue of events, and
// readInput() hands them out one at a time, noting each when recording is on. note() gathers the
// lines for transcript() and copies them to the file, which the backend owns and closes here.
// Scenes are not drawn, only counted.
HeadlessBackend::~HeadlessBackend() {
    if (sink) std::fclose(sink);
}

std::unique_ptr<Backend> HeadlessBackend::fromEnvironment() {
    auto backend = std::make_unique<HeadlessBackend>();
    if (const char* scriptFile = std::getenv("OMBRIVANE_SCRIPT")) {
        std::ifstream in(scriptFile);
        std::stringstream text;
        text << in.rdbuf();
        backend->loadScript(text.str());
    }
    const char* recordFile = std::getenv("OMBRIVANE_RECORD");
    if (recordFile && *recordFile) {
        // Not through a link: the recording must not append to a file someone else chose.
        int fd = open(recordFile, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
        // fdopen() takes the descriptor over, so fclose() on sink closes it too. Only when
        // fdopen() fails is it still ours to close.
        if (fd >= 0 && !(backend->sink = fdopen(fd, "a"))) close(fd);
    }
    backend->record = backend->sink != nullptr;
    return backend;
}

// All or nothing: events gather in parsed and join the script after the last line has been read,
// so a bad line leaves the script as it was. Repeated calls append.
bool HeadlessBackend::loadScript(const std::string& text, std::string* error) {
    std::deque<InputEvent> parsed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string verb, arg;
        words >> verb >> arg;
        // Blank lines and lines whose first word starts with # are skipped.
        if (verb.empty() || verb[0] == '#') continue;
        bool good = true;
        int number = 0;
        if (verb == "choose" || verb == "answer" || verb == "wait" || verb == "seek" ||
            verb == "seek-show") {
            char* end = nullptr;
            number = static_cast<int>(std::strtol(arg.c_str(), &end, 10));
            // strtol() stops at the first character that is no digit, so the whole word must be
            // used up: "wait 12" gives 12, while "wait 12x" stops at the x and is refused, as is a
            // verb without its number.
            good = !arg.empty() && end && *end == 0;
        }
        // The empty branch keeps a bad number out of the chain below, so that it goes straight to
        // the error.
        if (!good) {
        } else if (verb == "key") {
            int code = platform::keyCodeFromName(arg);
            good = code >= 0;
            parsed.push_back({InputEvent::Key, code, 0});
        } else if (verb == "activate") {
            parsed.push_back({InputEvent::Activate});
        } else if (verb == "deactivate") {
            parsed.push_back({InputEvent::Deactivate});
        } else if (verb == "choose") {
            parsed.push_back({InputEvent::ChooseRow, 0, number});
        } else if (verb == "answer") {
            parsed.push_back({InputEvent::Answer, 0, number});
        } else if (verb == "seek") {
            parsed.push_back({InputEvent::SeekTo, 0, number});
        } else if (verb == "seek-show") {
            parsed.push_back({InputEvent::SeekShow, 0, number});
        } else if (verb == "wait") {
            parsed.push_back({InputEvent::Wait, 0, number});
        } else if (verb == "terminate") {
            parsed.push_back({InputEvent::Terminate});
        } else {
            good = false;
        }
        if (!good) {
            if (error) *error = "cannot read script line: " + line;
            return false;
        }
    }
    script.insert(script.end(), parsed.begin(), parsed.end());
    return true;
}

std::string HeadlessBackend::transcript() const {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

bool HeadlessBackend::readInput(std::vector<InputEvent>& out) {
    if (script.empty()) return false;
    // A reference into the queue: the event must be copied to out before pop_front() destroys it.
    const InputEvent& e = script.front();
    if (record) {
        // The mark sets input apart from the effects in the recording. The words after it are
        // those loadScript() reads: an answer of 1 is noted as "> answer 1".
        std::string line = "> ";
        switch (e.kind) {
            case InputEvent::Key:
                line += "key " + platform::keyName(e.code);
                break;
            case InputEvent::Activate:
                line += "activate";
                break;
            case InputEvent::Deactivate:
                line += "deactivate";
                break;
            case InputEvent::Terminate:
                line += "terminate";
                break;
            case InputEvent::ChooseRow:
                line += "choose " + std::to_string(e.value);
                break;
            case InputEvent::Answer:
                line += "answer " + std::to_string(e.value);
                break;
            case InputEvent::Wait:
                line += "wait " + std::to_string(e.value);
                break;
            case InputEvent::HighlightRow:
                line += "highlight " + std::to_string(e.value);
                break;
            case InputEvent::Scroll:
                line += "scroll " + std::to_string(e.value);
                break;
            case InputEvent::SeekTo:
                line += "seek " + std::to_string(e.value);
                break;
            case InputEvent::SeekShow:
                line += "seek-show " + std::to_string(e.value);
                break;
        }
        note(line);
    }
    out.push_back(e);
    script.pop_front();
    return true;
}

void HeadlessBackend::draw(const Scene&) {
    ++drawCount;
}

void HeadlessBackend::note(const std::string& line) {
    // lines keeps the text as given; only the file's copy is escaped.
    lines.push_back(line);
    if (sink) {
        // One effect, one line of the file: a name's line feeds and other controls are
        // escaped, so that no name can forge a line of the recording.
        std::fputs(platform::escapeControls(line).c_str(), sink);
        std::fputc('\n', sink);
        // Flushed line by line, so the recording holds everything up to the last effect even if
        // the program is then killed.
        std::fflush(sink);
    }
}
