/*
 * Passes the arguments to QApplication, ignoring the type, and registers the main widget before
 * showing it; null is registered but not shown.
 */
#include "ZApplication.h"

#include "QWidget.h"

ZApplication::ZApplication(int& argc, char** argv, int) : QApplication(argc, argv) {}

void ZApplication::showMainWidget(QWidget* widget) {
    setMainWidget(widget);
    if (widget) widget->show();
}
