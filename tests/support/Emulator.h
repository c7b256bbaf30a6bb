// The emulator a cross build's tests run under, for a test that starts a built program
// itself: the kernel cannot run a program for another processor, so the test starts the
// emulator with the program after it.
#ifndef OMBRIVANE_TESTS_SUPPORT_EMULATOR_H
#define OMBRIVANE_TESTS_SUPPORT_EMULATOR_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The words of OMBRIVANE_TEST_EMULATOR, set by ctest in a cross build; none natively.
inline std::vector<std::string> emulatorWords() {
    std::vector<std::string> words;
    if (const char* emulator = std::getenv("OMBRIVANE_TEST_EMULATOR")) {
        std::istringstream in(emulator);
        for (std::string word; in >> word;) words.push_back(word);
    }
    return words;
}

// What to exec to run command: the emulator's words, then command. Natively, command alone.
inline std::vector<std::string> emulated(const std::vector<std::string>& command) {
    std::vector<std::string> words = emulatorWords();
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// A program to exec with execvp: its file and its argv.
struct Exec {
    std::string file;
    std::vector<std::string> argv;
};

// What execvp must be given to run file with argv0 as its argv[0], file looked up in PATH
// when it has no slash, as execvp(file, {argv0}) does natively. The emulator is given file
// by its path (it searches no PATH) and argv0 through its -0. Call it where PATH is the
// program's.
inline Exec emulatedAs(const std::string& file, const std::string& argv0) {
    std::vector<std::string> words = emulatorWords();
    if (words.empty()) return {file, {argv0}};
    std::string path = file;
    if (file.find('/') == std::string::npos) {
        const char* search = std::getenv("PATH");
        std::istringstream dirs(search ? search : "/usr/bin:/bin");
        for (std::string dir; std::getline(dirs, dir, ':');) {
            std::string candidate = (dir.empty() ? "." : dir) + "/" + file;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                break;
            }
        }
    }
    words.insert(words.end(), {"-0", argv0, path});
    return {words[0], words};
}

}  // namespace testsupport

#endif
