// A build without the Wayland client's headers, libxkbcommon or the xdg-shell protocol: no
// window of the program's own, so on Wayland the window is SDL's.
#include "WaylandWindow.h"

namespace graphical {

// Stands in for the window where it cannot be built: open() reports Absent and returns null, which
// tells the caller to take another window. As the constructor is private and open() makes nothing,
// the other methods exist only to satisfy the linker, with neutral results. State is empty but
// defined, because the unique_ptr to it needs a complete type to delete.
struct WaylandWindow::State {};

bool acceptedSize(int, int, int) {
    return false;
}

WaylandWindow::WaylandWindow() = default;
WaylandWindow::~WaylandWindow() = default;

std::unique_ptr<WaylandWindow> WaylandWindow::open(int, int, Outcome& outcome, std::string& why) {
    outcome = Outcome::Absent;
    why = "this build has no Wayland window of its own";
    return nullptr;
}

// No valid descriptor is negative, so this cannot be mistaken for a connection to wait on.
int WaylandWindow::fd() const {
    return -1;
}
int WaylandWindow::scale() const {
    return 1;
}
void WaylandWindow::pointSize(int& w, int& h) const {
    w = h = 0;
}
void WaylandWindow::pixelSize(int& w, int& h) const {
    w = h = 0;
}
SDL_Rect WaylandWindow::usableBounds() const {
    return {0, 0, 0, 0};
}
void WaylandWindow::show(int, int, bool) {}
bool WaylandWindow::maximised() const {
    return false;
}
void WaylandWindow::setMaximised() {}
void WaylandWindow::setFullScreen(bool) {}
void WaylandWindow::allowIdle(bool) {}
bool WaylandWindow::queued() {
    return false;
}
bool WaylandWindow::pump() {
    return false;
}
bool WaylandWindow::next(SDL_Event&) {
    return false;
}
int WaylandWindow::repeatIn() const {
    return -1;
}
SDL_Renderer* WaylandWindow::renderer(bool& remade) {
    remade = false;
    return nullptr;
}
bool WaylandWindow::begin() {
    return false;
}
bool WaylandWindow::present() {
    return false;
}

}  // namespace graphical
