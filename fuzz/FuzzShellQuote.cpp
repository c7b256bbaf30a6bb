// shellQuote on arbitrary byte strings (zero bytes dropped: no argument can hold one). The
// bytes become text as a path from the file system would (the locale's 8-bit decoding) and the
// quoted text goes back to bytes the way a command line does. A small POSIX word parser then
// reads the quoted bytes: they must form one word, every character in it quoted, and the word
// must be the original bytes. The first 256 inputs and every 64th after also go through
// "/bin/sh -c", which must see exactly one argument, byte for byte.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QString.h"
#include "ShellQuote.h"

extern char** environ;

namespace {

[[noreturn]] void fail(const char* what, const std::string& quoted) {
    std::fprintf(stderr, "shellQuote: %s; quoted text: %s\n", what, quoted.c_str());
    std::abort();
}

// Reads one shell word made only of single-quoted runs and backslash escapes, as POSIX
// sh does; false when anything in it would be taken unquoted.
bool parseQuotedWord(const std::string& s, std::string* word) {
    word->clear();
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\'') {
            size_t close = s.find('\'', i + 1);
            if (close == std::string::npos) return false;
            word->append(s, i + 1, close - i - 1);
            i = close + 1;
        } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
            *word += s[i + 1];
            i += 2;
        } else {
            return false;
        }
    }
    return !s.empty();
}

// What /bin/sh makes of the quoted text as the argument list of a command.
std::string throughShell(const std::string& quoted) {
    const std::string script = "set -- " + quoted + "; printf '%s:%s' \"$#\" \"$1\"";
    int out[2];
    if (pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char sh[] = "/bin/sh", dashC[] = "-c";
    char* argv[] = {sh, dashC, const_cast<char*>(script.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) std::abort();
    std::string result;
    char buf[4096];
    for (;;) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static unsigned long long runs = 0;
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) bytes += static_cast<char>(data[i]);
    const QString path = QString::fromLocal8Bit(bytes.data(), static_cast<int>(bytes.size()));
    if (path.local8Bit() != bytes) fail("the path's text does not give back its bytes", bytes);
    const std::string quoted = shellQuote(path).local8Bit();

    std::string word;
    if (!parseQuotedWord(quoted, &word)) fail("not one fully quoted word", quoted);
    if (word != bytes) fail("the word is not the original bytes", quoted);

    if (runs++ < 256 || runs % 64 == 0) {
        if (throughShell(quoted) != "1:" + bytes) fail("/bin/sh saw something else", quoted);
    }
    return 0;
}
