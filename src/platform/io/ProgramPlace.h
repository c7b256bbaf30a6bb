// Where the running program and its parts are: the executable as the kernel names it, and the
// two layouts its parts come in, the portable folder (everything beside the executable) and
// the installed tree (bin/ beside lib/ombrivane/ and share/ombrivane/ under one prefix).
#ifndef OMBRIVANE_PLATFORM_IO_PROGRAMPLACE_H
#define OMBRIVANE_PLATFORM_IO_PROGRAMPLACE_H

#include <string>

namespace platform {

// The running executable's path as /proc/self/exe names it (every link resolved); empty when
// it cannot be read or is cut short. Bytes as the system has them.
std::string executablePath();

// The folder of path, with its trailing "/"; empty when path holds no "/".
std::string folderOf(const std::string& path);

// A part of the program whose executable lies in dir (with its trailing "/"): dir + name
// where that exists (the portable layout), else installed under the parent of dir (the
// prefix of the installed tree: /usr for /usr/bin/) where that exists, else dir + name.
std::string programPart(const std::string& dir, const std::string& name,
                        const std::string& installed);

}  // namespace platform

#endif
