// A sound file's title, artist and album from the ID_CLIP_INFO lines of the probe.
#include "ClipTags.h"

#include <cctype>
#include <map>

namespace {

// Pairs the probe's numbered name and value lines into tags. clipTagsFrom() cuts the output into
// lines, numbered() splits each, and two maps keyed by the number hold the halves until the end,
// so a value may precede its name.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of a line "KEY<n>=value" when it starts with key: n in *index, true.
bool numbered(const std::string& line, const std::string& key, std::string* index,
              std::string* value) {
    if (line.compare(0, key.size(), key) != 0) return false;
    size_t equals = line.find('=', key.size());
    // A key with no number is refused here, as the digit check below would let an empty index
    // through.
    if (equals == std::string::npos || equals == key.size()) return false;
    *index = line.substr(key.size(), equals - key.size());
    // For "ID_CLIP_INFO_NAME0=Title" the index is "0". It is already stored when a non-digit fails
    // the line, so callers use it only on true.
    for (char c : *index)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    *value = line.substr(equals + 1);
    return true;
}

}  // namespace

ClipTags clipTagsFrom(const std::string& output) {
    std::map<std::string, std::string> names, values;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string index, value;
        if (numbered(line, "ID_CLIP_INFO_NAME", &index, &value))
            names[index] = lower(value);
        else if (numbered(line, "ID_CLIP_INFO_VALUE", &index, &value))
            values[index] = value;
        // After an unterminated last line this is size + 1, which ends the loop.
        start = end + 1;
    }
    ClipTags tags;
    // Indexes sort as text, "10" before "2"; the first non-empty value in that order wins a
    // repeated name.
    for (const auto& name : names) {
        auto value = values.find(name.first);
        if (value == values.end() || value->second.empty()) continue;
        if (name.second == "title" && tags.title.empty()) tags.title = value->second;
        if (name.second == "artist" && tags.artist.empty()) tags.artist = value->second;
        if (name.second == "album" && tags.album.empty()) tags.album = value->second;
    }
    return tags;
}
