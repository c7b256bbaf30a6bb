// How large the window draws: the scale factor of the desktop, taken from where desktops
// keep it, and the least height of anything a finger has to hit.
#ifndef OMBRIVANE_PLATFORM_GRAPHICAL_DISPLAYSCALE_H
#define OMBRIVANE_PLATFORM_GRAPHICAL_DISPLAYSCALE_H

#include <string>

namespace graphical {

// Where a scale can come from, in the order they are asked; the texts as found.
struct ScaleSources {
    std::string setting;   // "SCALE" of the settings file; empty when it has none
    std::string xftDpi;    // the X resource Xft.dpi (96 is scale 1)
    std::string gdkScale;  // GDK_SCALE
    std::string qtScale;   // QT_SCALE_FACTOR
    float displayDpi = 0;  // the display's density as SDL reports it; 0 when unknown
    // A compositor that scales its outputs itself (Wayland) gives the window a drawable of
    // pixelRatio pixels to the window's point, the drawable's size over the window's.
    bool compositorScales = false;
    double pixelRatio = 1;
};

// The scale of the first source that holds a usable number (a scale from 0.5 to 8); 1 when
// none does. Where the compositor scales, its pixel ratio is the desktop's scale, and the
// desktop's variables and densities, meant for programs it doubles, are not asked: they would
// double it again. The display's density counts in quarter steps and never below 1: an old
// monitor's 72 dpi must not shrink the text.
double displayScale(const ScaleSources& sources);

// The value of the resource name in an X resource string ("Xft.dpi:\t192\n"); empty when
// the string has no such line.
std::string resourceValue(const std::string& resources, const std::string& name);

// The least height in pixels of a touch target at scale: 7 mm on the panel of a phone,
// which runs at scale 2 with about 270 pixels to the inch.
int touchTargetPixels(double scale);

// A phone's pixels to the inch at scale 1, and the height of a fingertip's target.
inline constexpr double kPhonePpiAtScale1 = 135.0;
inline constexpr double kTouchTargetMm = 7.0;

}  // namespace graphical

#endif
