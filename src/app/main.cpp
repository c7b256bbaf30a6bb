// The program's entry: the application object, the one window, and the event loop.
#include <clocale>

#include "HelpText.h"
#include "Signals.h"
#include "StandardStreams.h"
#include "ZApplication.h"
#include "ZFileSelectDialog.h"

#if defined(OMBRIVANE_SANITIZE)
// The libraries under the graphical backend keep a few blocks for the life of the process:
// fontconfig's parsed configuration and the D-Bus connection SDL opens. They are theirs, not
// ours, and would hide our own leaks among them. SDL's event pump also drops the list of
// children it asks Xlib for (XQueryTree), which holds the window the player's picture goes
// into. Here, because the leak checker asks the executable: the backend's module is loaded
// too late to be asked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:XQueryTree\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream would otherwise be the first
    // file opened (the terminal, the log), and the screen drawn into it.
    platform::reopenClosedStandardStreams();
    std::setlocale(LC_ALL, "");
    // --help and --version answer and end before any screen is set up.
    int answered = help::answerInfoOption(argc, argv);
    if (answered >= 0) return answered;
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
