// Where files were left: the bounded list in the user's state folder (see the header).
#include "ResumePositions.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "UserDirs.h"

namespace {

struct Entry {
    double seconds;
    std::string media;
};

// The entries of the list's text; false when it is no such list (a damaged file counts as
// none, to be replaced).
bool parse(const std::string& text, std::vector<Entry>* entries) {
    entries->clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;  // cut short
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0 || blank + 1 >= line.size()) return false;
        // Whole seconds: a number that reads the same in every locale.
        char* stop = nullptr;
        const std::string number = line.substr(0, blank);
        errno = 0;
        long long seconds = std::strtoll(number.c_str(), &stop, 10);
        if (stop != number.c_str() + number.size() || errno || seconds <= 0 ||
            seconds > 1000000000LL)
            return false;
        entries->push_back({static_cast<double>(seconds), line.substr(blank + 1)});
        if (entries->size() > static_cast<size_t>(kResumeKept)) return false;
    }
    return true;
}

std::string line(double seconds, const std::string& media) {
    return std::to_string(static_cast<long long>(seconds)) + " " + media + "\n";
}

}  // namespace

ResumePositions::ResumePositions(std::string file) : file(std::move(file)) {}

ResumePositions ResumePositions::userList() {
    const std::string folder = userdirs::stateFolder();
    return ResumePositions(folder.empty() ? std::string() : folder + "/positions");
}

double ResumePositions::positionOf(const std::string& media) const {
    if (file.empty()) return 0;
    std::string text;
    FileStamp stamp;
    std::vector<Entry> entries;
    if (!AtomicFile(file).read(&text, &stamp) || !parse(text, &entries)) return 0;
    for (const Entry& e : entries)
        if (e.media == media) return e.seconds;
    return 0;
}

bool ResumePositions::remember(const std::string& media, double seconds) const {
    if (file.empty()) {
        errno = ENOENT;
        return false;
    }
    // A name with a line feed cannot be a line of the list: it is not remembered.
    if (media.empty() || media.find('\n') != std::string::npos) return true;
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !userdirs::makePrivateFolders(file.substr(0, slash)))
        return false;
    auto edit = [&](const std::string& current) {
        std::vector<Entry> entries;
        if (!parse(current, &entries)) entries.clear();
        std::string text;
        int kept = 0;
        if (seconds >= 1) {
            text += line(seconds, media);
            ++kept;
        }
        for (const Entry& e : entries) {
            if (e.media == media || kept >= kResumeKept) continue;
            text += line(e.seconds, e.media);
            ++kept;
        }
        return text;
    };
    FileStamp written;
    return AtomicFile(file).replace(edit, &written);
}
