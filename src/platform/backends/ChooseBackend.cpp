#include "ChooseBackend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Environment.h"
#include "HeadlessBackend.h"
#include "ProgramPlace.h"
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

// The graphical backend from its module beside the running executable (see
// graphical/CMakeLists.txt), or null with why not in error. The module stays loaded for the
// rest of the process: the backend it made lives that long.
std::unique_ptr<Backend> makeGraphicalBackend(std::string& error) {
#ifdef OMBRIVANE_NO_GRAPHICAL
    // Built without it (a static build, say): nothing to load, and no dlopen linked in.
    error = "this build has no graphical edition";
    return nullptr;
#else
    const std::string dir = folderOf(executablePath());
    // Only ever the module beside the executable (or in its installed tree's lib/ombrivane/):
    // a bare name would have the loader search the library path, and load whatever it found
    // there under that name.
    if (dir.empty()) {
        error =
            "the graphical backend cannot be loaded (the program's own folder is unknown: "
            "/proc/self/exe cannot be read)";
        return nullptr;
    }
    const std::string path =
        programPart(dir, "ombrivane-graphical.so", "lib/ombrivane/ombrivane-graphical.so");
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Make = Backend* (*)(std::string*);
    Make make = module ? reinterpret_cast<Make>(::dlsym(module, "ombrivane_make_graphical_backend"))
                       : nullptr;
    if (!make) {
        const char* why = ::dlerror();
        error = "the graphical backend cannot be loaded (" + std::string(why ? why : path) + ")";
        return nullptr;
    }
    return std::unique_ptr<Backend>(make(&error));
#endif
}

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
