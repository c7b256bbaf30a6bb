// Builds the Scene of a frame from the widgets: the one place that knows which widget is
// what (a keyboard main window, its list, its soft keys, an options menu, a dialog) and in
// which order their parts are shown.
#ifndef OMBRIVANE_PLATFORM_SCENEBUILDER_H
#define OMBRIVANE_PLATFORM_SCENEBUILDER_H

#include <vector>

#include "Scene.h"

class QWidget;

class SceneBuilder {
  public:
    // What main (a ZKbMainWidget, or nothing to draw) and the open modals (innermost last)
    // show. The scene's rows read main's list: it is good until the widgets next change.
    static Scene build(QWidget* main, const std::vector<QWidget*>& modals);
};

// SceneBuilder::build, for callers that draw what the event loop would.
inline Scene buildScene(QWidget* main, const std::vector<QWidget*>& modals) {
    return SceneBuilder::build(main, modals);
}

#endif
