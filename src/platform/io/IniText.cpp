// Parsing and editing the text of a settings file, every untouched line kept as it was.
#include "IniText.h"

#include <cstddef>
#include <vector>

namespace ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isControl(char c) {
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would be
    // negative there and pass for controls.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name with a blank at either end could not be read back, since classify trims it, and a line
// feed inside it would split the line. The empty test comes first because front() and back() need
// a character.
bool validName(const std::string& n) {
    if (n.empty() || isBlank(n.front()) || isBlank(n.back())) return false;
    for (char c : n)
        if (isControl(c)) return false;
    return true;
}

std::string entryLine(const std::string& key, const std::string& encoded) {
    return encoded.empty() ? key + " =" : key + " = " + encoded;
}

// The pieces are views into text, which must outlive them, and keep a carriage return at their
// end. A final line feed starts no further line: "a\nb\n" gives "a" and "b", while "a\n\nb" gives
// three lines, the middle one empty.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace

Line classify(std::string_view line, bool first) {
    // A UTF-8 byte order mark can only open the text; left on, it would hide a "[" or become part
    // of the first key.
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    // trim does not count a carriage return as blank, so the one of a CRLF ending is taken off
    // first.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = trim(line);
    Line info;
    if (t.empty() || t.front() == ';' || t.front() == '#') return info;
    if (t.front() == '[') {
        // The first "]" ends the name and the rest of the line is ignored: in "[ab] x" close is 3,
        // and the two characters from 1 on give "ab".
        size_t close = t.find(']');
        if (close == std::string_view::npos) return info;
        info.kind = LineKind::Group;
        info.name = trim(t.substr(1, close - 1));
        return info;
    }
    // Only the first "=" separates, so "a=b=c" is key "a" with value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return info;
    info.name = trim(t.substr(0, eq));
    if (info.name.empty()) return info;
    info.kind = LineKind::Entry;
    info.value = trim(t.substr(eq + 1));
    return info;
}

// Undoes encodeValue. Escapes count only in a value that opens with a quote and whose closing
// quote is its last character; anything else comes back raw, backslashes included.
std::string decodeValue(std::string_view raw) {
    if (raw.empty() || raw.front() != '"') return std::string(raw);
    std::string out;
    for (size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"') {
            // Text after the closing quote means this was never a quoted value.
            return i + 1 == raw.size() ? out : std::string(raw);
        }
        // A backslash that ends the text has nothing to escape; this test also keeps the raw[++i]
        // below in range.
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        char e = raw[++i];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x':
                // Both digits must be there: "\x41" gives 4 * 16 + 1 = 65, "A". With fewer, the
                // backslash and the x are kept and reading goes on after them.
                if (i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
                    out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
                    i += 2;
                    break;
                }
                [[fallthrough]];
            default:  // an unknown escape is kept as written
                out += '\\';
                out += e;
        }
    }
    return std::string(raw);  // no closing quote
}

std::string encodeValue(const std::string& v) {
    // Quotes are used only where the plain text would not survive classify and decodeValue: blanks
    // at the ends would be trimmed, a leading quote would be taken as quoting, and a control could
    // break the line. An inner quote or a backslash alone needs none.
    bool quote = !v.empty() && (isBlank(v.front()) || isBlank(v.back()) || v.front() == '"');
    for (char c : v) quote = quote || isControl(c);
    if (!quote) return v;
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (isControl(c)) {
                    unsigned char b = static_cast<unsigned char>(c);
                    out += "\\x";
                    // High half first, as decodeValue expects: byte 0x1B becomes "\x1B".
                    out += hex[b >> 4];
                    out += hex[b & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

bool validGroup(const std::string& name) {
    return validName(name) && name.find(']') == std::string::npos;
}

bool validKey(const std::string& key) {
    // classify would end the key at an "=", and would take a line starting with one of these
    // characters for a group or a comment.
    return validName(key) && key.find('=') == std::string::npos && key.front() != '[' &&
           key.front() != ';' && key.front() != '#';
}

// Entries above the first header belong to the group "", and sections that repeat a name are
// merged.
Entries parse(std::string_view text) {
    Entries entries;
    std::string group;
    bool first = true;
    for (std::string_view line : splitLines(text)) {
        Line info = classify(line, first);
        first = false;
        if (info.kind == LineKind::Group) {
            group = std::string(info.name);
        } else if (info.kind == LineKind::Entry) {
            // emplace keeps the first occurrence of a key.
            entries.emplace(std::make_pair(group, std::string(info.name)), decodeValue(info.value));
        }
    }
    return entries;
}

// Changes the first matching entry, the one parse keeps; failing that, adds the entry to the
// group, or the group to the end. The names are written as given, so they must pass validGroup and
// validKey to be read back.
std::string setValue(std::string_view text, const std::string& group, const std::string& key,
                     const std::string& value) {
    const std::string encoded = encodeValue(value);
    std::vector<std::string> lines;
    for (std::string_view l : splitLines(text)) lines.emplace_back(l);
    std::string current;
    bool first = true;
    size_t insertAt = std::string::npos;  // after the last entry of the group's last section
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        Line info = classify(lines[i], first);
        first = false;
        if (info.kind == LineKind::Group) {
            current = std::string(info.name);
            // A header counts too, so that a group without entries gets its first one right below
            // it.
            if (current == group) insertAt = i + 1;
        } else if (info.kind == LineKind::Entry && current == group) {
            if (info.name == key) {
                bool cr = !lines[i].empty() && lines[i].back() == '\r';
                lines[i] = entryLine(key, encoded) + (cr ? "\r" : "");
                done = true;
            } else {
                // Comments and blank lines do not move the place: with "[a]", "x = 1", "" and
                // "[b]", a new key of a goes to index 2, above the blank line.
                insertAt = i + 1;
            }
        }
    }
    if (!done && insertAt != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     entryLine(key, encoded));
    } else if (!done) {
        // In a CRLF text a blank last line still holds its carriage return, which must go before
        // the test for blankness. The view points into lines, so it is not to be used once lines
        // grows.
        std::string_view last = lines.empty() ? std::string_view() : lines.back();
        if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
        if (!lines.empty() && !trim(last).empty()) lines.emplace_back();  // sets the group apart
        lines.push_back("[" + group + "]");
        lines.push_back(entryLine(key, encoded));
    }
    std::string out;
    // Every line gets a line feed, so a text that lacked the final one gains it.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace ini
