// The graphical backend's module, checked before the loader maps it: code the program runs
// as the user must be the user's (or the system's) and whole.
#ifndef OMBRIVANE_PLATFORM_BACKENDS_MODULEFILE_H
#define OMBRIVANE_PLATFORM_BACKENDS_MODULEFILE_H

#include <string>

namespace platform {

// Opens the module at path for the loader: a descriptor (close-on-exec, the caller's to
// close) on a regular file owned by this user or root that nobody else may write, whose
// ELF headers are this machine's and whose size holds every part they name; a link at path
// is followed only to a file in path's own folder. Otherwise -1, with why (one phrase naming
// path) in why. Never waits: a FIFO in its place is refused.
int openModuleFile(const std::string& path, std::string& why);

// The name under which the loader maps exactly the file open on fd, not whatever the
// path names by then.
std::string moduleFileName(int fd);

}  // namespace platform

#endif
