// The desktop's scale factor from the settings and the environment, and touch sizes.
#include "DisplayScale.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace graphical {

namespace {

constexpr double kLeast = 0.5;
constexpr double kMost = 8.0;
constexpr double kDpiAtScale1 = 96.0;

// The number a text holds, whole, in the C locale's spelling (the program runs in the
// user's locale, where "1.5" may not be a number); NAN when it holds none.
double number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = NAN;
    in >> value;
    // A failed read can leave 0 in value, so the stream's state decides.
    if (in.fail()) return NAN;
    in >> std::ws;
    // Only blanks may follow the number: "2 " gives 2, "2,5" gives NAN.
    return in.eof() ? value : NAN;
}

bool usable(double scale) {
    return scale >= kLeast && scale <= kMost;
}

}  // namespace

double displayScale(const ScaleSources& sources) {
    if (sources.compositorScales) {
        double setting = number(sources.setting);
        if (usable(setting)) return setting;
        return usable(sources.pixelRatio) ? sources.pixelRatio : 1;
    }
    const double candidates[] = {
        number(sources.setting),
        number(sources.xftDpi) / kDpiAtScale1,
        number(sources.gdkScale),
        number(sources.qtScale),
    };
    for (double scale : candidates)
        if (usable(scale)) return scale;
    double density = std::round(sources.displayDpi / kDpiAtScale1 * 4) / 4;
    return usable(density) && density > 1 ? density : 1;
}

std::string resourceValue(const std::string& resources, const std::string& name) {
    std::istringstream in(resources);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, name.size(), name) != 0) continue;
        size_t at = line.find_first_not_of(" \t", name.size());
        // The colon must follow the name, or a longer name with the same beginning would match.
        if (at == std::string::npos || line[at] != ':') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos) return std::string();
        size_t end = line.find_last_not_of(" \t\r");
        return line.substr(at, end + 1 - at);
    }
    return std::string();
}

int touchTargetPixels(double scale) {
    // At scale 2 this is 74.4 pixels, rounded up to 75.
    return static_cast<int>(std::ceil(kTouchTargetMm / 25.4 * kPhonePpiAtScale1 * scale));
}

}  // namespace graphical
