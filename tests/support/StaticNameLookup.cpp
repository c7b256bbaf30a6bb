// Linked into the test programs of a static build only. GoogleTest can stream its results
// to a socket (a feature these tests never use), which pulls in the C library's host name
// lookup; statically linked, that lookup would load the name-service modules of whatever C
// library is installed, and the linker warns about it. These stand-ins keep it out: asked
// for a host, they find none.
#include <netdb.h>

extern "C" int getaddrinfo(const char*, const char*, const addrinfo*, addrinfo** result) noexcept {
    *result = nullptr;
    return EAI_FAIL;
}

extern "C" void freeaddrinfo(addrinfo*) noexcept {}
