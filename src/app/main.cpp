#include <clocale>

#include "ZApplication.h"
#include "ZFileSelectDialog.h"
#include "Signals.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A write to a player that has ended must fail, not end the program.
    ignoreBrokenPipe();
    ZApplication* app = new ZApplication(argc, argv, ZApplication::GuiClient);
    // Never deleted: the window lives until the process ends. Held in a static so that it
    // stays reachable and leak checkers do not count it; volatile, because a store that is
    // never read back would otherwise be optimised away.
    static ZFileSelectDialog* volatile window = nullptr;
    window = new ZFileSelectDialog(nullptr);
    app->showMainWidget(window);
    int result = app->exec();
    delete app;
    return result;
}
