// The phone framework's application object.
#ifndef OMBRIVANE_PLATFORM_ZAPPLICATION_H
#define OMBRIVANE_PLATFORM_ZAPPLICATION_H

#include "QApplication.h"

class ZApplication : public QApplication {
  public:
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };
    ZApplication(int& argc, char** argv, int type = GuiClient);
    // Makes widget the main window and shows it.
    void showMainWidget(QWidget* widget);
};

#endif
