// The user's own folders: the home folder, where settings and state live ($XDG_CONFIG_HOME,
// $XDG_STATE_HOME and their defaults under it), and whether a folder is private enough to
// keep the user's files in. Only what the environment and the user database say; nothing is
// cached, so a test may change the environment between calls.
#ifndef OMBRIVANE_PLATFORM_IO_USERDIRS_H
#define OMBRIVANE_PLATFORM_IO_USERDIRS_H

#include <string>

namespace userdirs {

// The home folder of the user the process runs as, from the user database (not $HOME);
// empty when unknown. A static build reads /etc/passwd itself: the C library's lookup would
// load the device's own name-service modules, made for another version of that library.
std::string homeFromDatabase();

// xdgValue when it is an absolute path, else home (then the user database's home, when home
// is not absolute) joined with fallback ("/.config", "/.local/state"); trailing slashes
// dropped; empty when none is known. Arguments are the variables' values, null when unset.
std::string baseFolder(const char* xdgValue, const char* home, const char* fallback);

// $XDG_CONFIG_HOME/ombrivane, by default ~/.config/ombrivane; empty when unknown.
std::string configFolder();
// $XDG_STATE_HOME/ombrivane, by default ~/.local/state/ombrivane; empty when unknown.
std::string stateFolder();

// Creates every missing folder of path, private to the user (0700); existing ones are left
// as they are. False, errno set by the creation of path that failed, when it is no folder.
bool makePrivateFolders(const std::string& path);

// Empty when the folder open on dirFd (named dir in the answer) belongs to the user and no one
// else may write it, so that no other user can put, swap or hold a file in it; else why not.
std::string whyNotPrivate(int dirFd, const std::string& dir);

// Empty when dir is missing, or is a folder (not a link to one) that whyNotPrivate accepts;
// else why it may not hold the user's files: a folder planted in a shared place, or a link
// there to a folder of the user's or of someone else's, is never read or written through.
std::string whyNotOwnFolder(const std::string& dir);

}  // namespace userdirs

#endif
