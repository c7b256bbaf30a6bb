// A build without the Wayland client's headers: no frames in shared memory, so on Wayland the
// window draws through SDL's renderer.
#include "WaylandFrames.h"

namespace graphical {

struct WaylandFrames::State {};
WaylandFrames::WaylandFrames() = default;
WaylandFrames::~WaylandFrames() = default;
bool WaylandFrames::open(SDL_Window*) {
    return false;
}
bool WaylandFrames::open(wl_display*, wl_surface*) {
    return false;
}
void WaylandFrames::setBufferScale(int) {}
SDL_Renderer* WaylandFrames::renderer(int, int, bool& remade) {
    remade = false;
    return nullptr;
}
bool WaylandFrames::begin() {
    return false;
}
bool WaylandFrames::present() {
    return false;
}
void WaylandFrames::close() {}

}  // namespace graphical
