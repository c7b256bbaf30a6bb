// The checks on the graphical module's file: its owner, its mode and its ELF extents.
#include "ModuleFile.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The whole of count bytes at offset, or false.
bool readAt(int fd, void* into, size_t count, off_t offset) {
    auto* bytes = static_cast<char*>(into);
    for (size_t done = 0; done < count;) {
        ssize_t n = pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before count bytes were read, which fails just as an error
        // does.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The machine this program was built for, as an ELF header names it; EM_NONE where that is
// not known here, and then the loader alone tells.
constexpr ElfW(Half) ownMachine() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__i386__)
    return EM_386;
#elif defined(__riscv)
    return EM_RISCV;
#else
    return EM_NONE;
#endif
}

// Why the ELF file open on fd, of size bytes, cannot be mapped whole; "" when it can. A
// part named past the end of the file would fault (SIGBUS) the moment it was touched.
std::string elfProblem(int fd, off_t size) {
    const unsigned long long length = static_cast<unsigned long long>(size);
    ElfW(Ehdr) header;
    if (length < sizeof header || !readAt(fd, &header, sizeof header, 0))
        return "is too short to be a module";
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "is not a module (no ELF header)";
    const unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    // A library of another machine of the same word size would reach the loader, which
    // says only that it cannot open it.
    if (header.e_ident[EI_CLASS] != ownClass || header.e_type != ET_DYN ||
        header.e_phentsize != sizeof(ElfW(Phdr)) ||
        (ownMachine() != EM_NONE && header.e_machine != ownMachine()))
        return "is not a module for this machine";
    unsigned long long needed = sizeof header;
    auto reach = [&needed](unsigned long long offset, unsigned long long bytes) {
        if (offset + bytes < offset) return false;  // wrapped: no file is that long
        if (offset + bytes > needed) needed = offset + bytes;
        return true;
    };
    const unsigned long long tableBytes =
        static_cast<unsigned long long>(header.e_phnum) * header.e_phentsize;
    if (!reach(header.e_phoff, tableBytes) || needed > length)
        return "is cut short (" + std::to_string(length) + " bytes; its headers need " +
               std::to_string(needed) + ")";
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!segments.empty() &&
        !readAt(fd, segments.data(), tableBytes, static_cast<off_t>(header.e_phoff)))
        return "cannot be read";
    for (const ElfW(Phdr) & segment : segments)
        if (segment.p_type == PT_LOAD && !reach(segment.p_offset, segment.p_filesz))
            return "is not a module for this machine";
    if (header.e_shoff != 0 &&
        !reach(header.e_shoff,
               static_cast<unsigned long long>(header.e_shnum) * header.e_shentsize))
        return "is not a module for this machine";
    if (needed > length)
        return "is cut short (" + std::to_string(length) + " bytes; its headers need " +
               std::to_string(needed) + ")";
    return std::string();
}

// The folder part of path, "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every link resolved, "" when it cannot be.
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string out = real ? real : "";
    std::free(real);
    return out;
}

}  // namespace

int openModuleFile(const std::string& path, std::string& why) {
    // A link may lead only to a file in the module's own folder (a versioned name, say):
    // elsewhere it could name any library of the system's, whose constructors would run
    // before the entry point was found missing. The file opened is the one it leads to.
    std::string target = path;
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        target = resolved(path);
        const std::string folder = resolved(folderOf(path));
        if (target.empty() || folder.empty() || folderOf(target) != folder) {
            why = path + " is a link out of the program's folder";
            return -1;
        }
    }
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                        (target == path ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st;
    std::string problem;
    if (fstat(fd, &st) != 0)
        problem = std::string(": ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "is not a regular file";
    else if (st.st_uid != geteuid() && st.st_uid != 0)
        problem = "belongs to another user";
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        problem = "can be written by other users";
    else
        problem = elfProblem(fd, st.st_size);
    if (problem.empty()) return fd;
    ::close(fd);
    why = path + (problem[0] == ':' ? "" : " ") + problem;
    return -1;
}

std::string moduleFileName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace platform
