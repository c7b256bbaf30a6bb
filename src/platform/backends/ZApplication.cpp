// The phone framework's application object over the toolkit's QApplication.
#include "ZApplication.h"

#include "ChooseBackend.h"
#include "QWidget.h"

ZApplication::ZApplication(int& argc, char** argv, int)
    : QApplication(argc, argv, platform::chooseBackend()) {}

void ZApplication::showMainWidget(QWidget* widget) {
    setMainWidget(widget);
    if (widget) widget->show();
}
