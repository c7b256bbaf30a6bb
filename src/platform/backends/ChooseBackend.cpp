#include "ChooseBackend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GraphicalBackend.h"
#include "HeadlessBackend.h"
#include "TerminalBackend.h"

namespace platform {

namespace {

// Ends the program before anything was read or written, so the settings stay as they are.
[[noreturn]] void cannotRun(const std::string& what) {
    std::fprintf(stderr, "ombrivane: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

const char kHowToRun[] =
    "run it in a terminal, or with OMBRIVANE_BACKEND=graphical on a desktop "
    "(OMBRIVANE_BACKEND=headless runs a script, for tests)";

}  // namespace

std::unique_ptr<Backend> chooseBackend() {
    if (auto handedOver = takeNextBackend()) return handedOver;
    const char* choice = std::getenv("OMBRIVANE_BACKEND");
    if (choice && !*choice) choice = nullptr;
    if (choice && std::strcmp(choice, "headless") == 0) return HeadlessBackend::fromEnvironment();
    std::string error;
    if (choice && std::strcmp(choice, "graphical") == 0) {
        if (auto graphical = makeGraphicalBackend(error)) return graphical;
        cannotRun(error);
    }
    if (choice && std::strcmp(choice, "terminal") != 0)
        cannotRun(std::string("OMBRIVANE_BACKEND=") + choice +
                  " is not a backend: terminal, graphical or headless");
    std::string windowProblem;
    if (!choice && displayNamed() && !isatty(STDIN_FILENO)) {
        if (auto graphical = makeGraphicalBackend(windowProblem)) return graphical;
    }
    if (auto terminal = makeTerminalBackend(error)) return terminal;
    // The headless backend is for tests and runs only when asked for: without a screen the
    // program would list, rewrite its settings and end without a word.
    std::string what = "no usable terminal (" + error + ")";
    if (!windowProblem.empty()) what += " and no window (" + windowProblem + ")";
    cannotRun(what + "; " + kHowToRun);
}

}  // namespace platform
