// The choice of backend at start, and the loading of the graphical one from its module.
#include "ChooseBackend.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Environment.h"
#include "HeadlessBackend.h"
#include "ModuleFile.h"
#include "ProgramPlace.h"
#include "StandardStreams.h"
#include "TerminalBackend.h"
#include "TerminalLog.h"
#include "VisibleText.h"

namespace platform {

namespace {

// Ends the program before anything was read or written, so the settings stay as they are.
// What it says may carry the environment's own bytes (TERM, DISPLAY, OMBRIVANE_BACKEND, a
// path): escaped, so that they cannot drive the terminal that shows them.
[[noreturn]] void cannotRun(const std::string& what) {
    writeStandardStream(STDERR_FILENO, "ombrivane: " + escapeControls(what) + "\n");
    std::exit(EXIT_FAILURE);
}

// Descriptors a run may hold at once beyond those open at its start: the terminal, the log's
// two pipes and its file, the signal pipe, the settings file, its lock, its temporary file
// and folder, a folder being listed, the probe's pipe, the player's socket, error pipe and
// process, with room to spare.
constexpr rlim_t kDescriptorsNeeded = 32;

// Descriptors open now, the standard ones among them.
rlim_t openDescriptors() {
    rlim_t open = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(fds))
            if (e->d_name[0] != '.') ++open;
        ::closedir(fds);
        return open - 1;  // the listing's own
    }
    return 3;
}

// Why the program cannot have the descriptors a run needs; "" when it can. The soft limit
// is raised as far as the hard one allows first. Without them it would start and then find
// no settings (no labels), no log or no player, one thing after another.
std::string descriptorShortage() {
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string();
    const rlim_t wanted = openDescriptors() + kDescriptorsNeeded;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return std::string();
    return "too few file descriptors: " + std::to_string(limit.rlim_cur) +
           " may be open (ulimit -n) and it needs " + std::to_string(wanted);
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
    // Its code runs as the user: only a whole module of the user's or the system's, mapped
    // from the very file that was checked.
    std::string refused;
    int file = openModuleFile(path, refused);
    if (file < 0) {
        error = "the graphical backend cannot be loaded (" + refused + ")";
        return nullptr;
    }
    const std::string mapped = moduleFileName(file);
    void* module = ::dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(file);
    using Make = Backend* (*)(std::string*);
    Make make = module ? reinterpret_cast<Make>(::dlsym(module, "ombrivane_make_graphical_backend"))
                       : nullptr;
    if (!make) {
        // The loader names the descriptor it was given; the user knows the module's path.
        const char* said = ::dlerror();
        std::string why = said ? said : path;
        for (size_t at; (at = why.find(mapped)) != std::string::npos;)
            why.replace(at, mapped.size(), path);
        if (why.find(path) == std::string::npos) why = path + ": " + why;
        error = "the graphical backend cannot be loaded (" + why + ")";
        return nullptr;
    }
    return std::unique_ptr<Backend>(make(&error));
#endif
}

// The window started from a terminal (OMBRIVANE_BACKEND=graphical in a shell): what the
// player, the libraries and the program write on standard error goes to the log, as it does
// on the terminal edition, instead of over the user's shell. Standard output stays where it
// is, for the trace lines. The log stays open until the process ends; a window that does
// not open gives standard error back first, so that the reason reaches the user.
std::unique_ptr<Backend> makeLoggedGraphicalBackend(std::string& error) {
    static terminal::OutputRedirect windowLog;
    const bool fromTerminal = ::isatty(STDERR_FILENO);
    if (fromTerminal)
        windowLog.begin(terminal::logFilePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                        -1);
    auto graphical = makeGraphicalBackend(error);
    if (!graphical && fromTerminal) windowLog.end();
    return graphical;
}

}  // namespace

std::unique_ptr<Backend> chooseBackend() {
    if (auto handedOver = takeNextBackend()) return handedOver;
    const std::string shortage = descriptorShortage();
    if (!shortage.empty()) cannotRun(shortage);
    const char* choice = std::getenv("OMBRIVANE_BACKEND");
    if (choice && !*choice) choice = nullptr;
    if (choice && std::strcmp(choice, "headless") == 0) return HeadlessBackend::fromEnvironment();
    std::string error;
    if (choice && std::strcmp(choice, "graphical") == 0) {
        if (auto graphical = makeLoggedGraphicalBackend(error)) return graphical;
        cannotRun(error);
    }
    if (choice && std::strcmp(choice, "terminal") != 0)
        cannotRun(std::string("OMBRIVANE_BACKEND=") + choice +
                  " is not a backend: terminal, graphical or headless");
    std::string windowProblem;
    if (!choice && displayNamed() && !isatty(STDIN_FILENO)) {
        if (auto graphical = makeLoggedGraphicalBackend(windowProblem)) return graphical;
    }
    if (auto terminal = makeTerminalBackend(error)) return terminal;
    // The headless backend is for tests and runs only when asked for: without a screen the
    // program would list, rewrite its settings and end without a word.
    std::string what = "no usable terminal (" + error + ")";
    if (!windowProblem.empty()) what += " and no window (" + windowProblem + ")";
    cannotRun(what + "; " + kHowToRun);
}

}  // namespace platform
