// The scale factor, from the settings file, the X resources, the toolkits' variables and
// the display's density, and the size of a touch target it gives.
#include "DisplayScale.h"

#include <gtest/gtest.h>

namespace {

using graphical::ScaleSources;

TEST(DisplayScaleTest, TheFirstUsableSourceDecides) {
    struct Case {
        const char* what;
        // Filled by position: the setting, Xft.dpi, GDK_SCALE, QT_SCALE_FACTOR, the density, then
        // whether a compositor gives a ratio, and that ratio.
        ScaleSources sources;
        double scale;
    };
    // A value that is no number or is out of range is passed over, not clamped: a GDK_SCALE of 20
    // gives 1, and one of 0 lets the 2 of QT_SCALE_FACTOR through. Scale 1 is 96 dots to the inch,
    // so 144 gives 1.5, and a density of 270 gives 2.8125, brought to the quarter step 2.75.
    const Case cases[] = {
        {"nothing set", {}, 1},
        {"the setting over everything", {"1.5", "192", "2", "3", 400}, 1.5},
        {"Xft.dpi over the variables", {"", "192", "3", "4", 400}, 2},
        {"Xft.dpi of 144", {"", "144", "", "", 0}, 1.5},
        {"GDK_SCALE over QT_SCALE_FACTOR", {"", "", "2", "3", 0}, 2},
        {"QT_SCALE_FACTOR", {"", "", "", "1.25", 0}, 1.25},
        {"a setting that is no number", {"big", "", "2", "", 0}, 2},
        {"a setting with trailing words", {"2 please", "", "", "3", 0}, 3},
        {"blanks around a number count", {" 2 ", "", "", "", 0}, 2},
        {"out of range: too small", {"0.1", "", "", "", 0}, 1},
        {"out of range: too large", {"", "", "20", "", 0}, 1},
        {"a zero GDK_SCALE", {"", "", "0", "2", 0}, 2},
        {"density of a phone, in quarter steps", {"", "", "", "", 270}, 2.75},
        {"density of an old monitor does not shrink", {"", "", "", "", 72}, 1},
        {"density of a desktop monitor", {"", "", "", "", 96}, 1},
        // A Wayland compositor at scale 2 gives the window 2 pixels to a point.
        {"the compositor's ratio, not the variables", {"", "", "2", "3", 400, true, 2}, 2},
        {"the compositor at scale 1 ignores GDK_SCALE", {"", "192", "2", "", 0, true, 1}, 1},
        {"the setting over the compositor's ratio", {"1.5", "", "", "", 0, true, 2}, 1.5},
        {"a compositor's ratio out of range", {"", "", "", "", 0, true, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(graphical::displayScale(c.sources), c.scale) << c.what;
}

TEST(DisplayScaleTest, ResourceValuesByExactName) {
    // Xft.dpiX stands before Xft.dpi, so a match on the start of a name alone would return 300.
    // The tab before 192 and the blank after it must be trimmed.
    const std::string resources =
        "Xft.antialias:\t1\nXft.dpiX:\t300\n*background: grey\nXft.dpi:\t192 \nXcursor.size: 48\n";
    EXPECT_EQ(graphical::resourceValue(resources, "Xft.dpi"), "192");
    EXPECT_EQ(graphical::resourceValue(resources, "Xcursor.size"), "48");
    // A missing name, an empty text and a name without a value give the same empty string, so a
    // caller cannot tell them apart.
    EXPECT_EQ(graphical::resourceValue(resources, "Xft.hinting"), "");
    EXPECT_EQ(graphical::resourceValue("", "Xft.dpi"), "");
    EXPECT_EQ(graphical::resourceValue("Xft.dpi:\n", "Xft.dpi"), "");
}

TEST(DisplayScaleTest, TouchTargetsAreSevenMillimetresOnAPhone) {
    // A phone's panel: 270 pixels to the inch at scale 2.
    const double phonePpi = 270;
    for (double scale : {2.0, 2.5, 3.0}) {
        // The density grows with the scale, 135 pixels to the inch for each unit, so the size in
        // millimetres should hold steady. At scale 2 the target must be at least 74.4 and below
        // 79.7 pixels.
        double mm = graphical::touchTargetPixels(scale) * 25.4 / (phonePpi / 2 * scale);
        EXPECT_GE(mm, 7.0) << scale;
        EXPECT_LT(mm, 7.5) << scale;
    }
}

}  // namespace
