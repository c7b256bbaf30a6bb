// The text of a settings file, with no file behind it: reading the groups and keys out of it,
// the quoting of values, and one change made to it with every other line kept as it was.
// Pure functions on bytes (UTF-8 by convention, other bytes kept as they are); the form they
// read and write is the one ZConfig.h describes.
#ifndef OMBRIVANE_PLATFORM_IO_INITEXT_H
#define OMBRIVANE_PLATFORM_IO_INITEXT_H

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace ini {

// Decoded values by (group, key); the group of entries before any "[...]" line is "".
using Entries = std::map<std::pair<std::string, std::string>, std::string>;

enum class LineKind { Other, Group, Entry };

// One line as the file means it. The views point into the line given to classify.
struct Line {
    LineKind kind = LineKind::Other;
    std::string_view name;   // the group name or the key, blanks trimmed
    std::string_view value;  // an entry's raw value text (still quoted), blanks trimmed
};

// What one line (without its line feed) is; first says it is the file's first line, whose
// byte-order mark does not count. A carriage return at its end does not count either.
Line classify(std::string_view line, bool first);

// The value meant by an entry's raw text: quoted text unescaped, anything else literally.
std::string decodeValue(std::string_view raw);

// The raw text that decodeValue reads back as value: bare where that is exact, else quoted.
std::string encodeValue(const std::string& value);

// Whether a group name, or a key, may be written (the rules of ZConfig::writeEntry).
bool validGroup(const std::string& name);
bool validKey(const std::string& key);

// Every entry of the file's text; of a key repeated in a group, the first counts.
Entries parse(std::string_view text);

// The file's text with group/key set to value (encoded here) and every other line as it was:
// the key's first entry is rewritten in place, else a new entry follows the group's last
// entry, else a new group is added at the end. The result ends every line with a line feed.
// Names must be valid (validGroup, validKey).
std::string setValue(std::string_view text, const std::string& group, const std::string& key,
                     const std::string& value);

}  // namespace ini

#endif
