// The window's frames as shared-memory buffers of the Wayland compositor, without OpenGL.
#include "WaylandFrames.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstring>
#include <vector>

namespace graphical {

namespace {

// Two buffers are enough while the compositor gives each back as the next is shown; more
// cover a compositor that holds them longer.
constexpr size_t kMostBuffers = 4;
// Made without asking the compositor first for one it may have given back.
constexpr size_t kFewBuffers = 2;

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    int w = 0, h = 0;
    bool busy = false;
};

void released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {released};

}  // namespace

struct WaylandFrames::State {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    // The registry, the shared memory and the buffers answer on a queue of their own, so
    // that their events never run inside SDL's dispatch nor SDL's inside theirs.
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
    // The renderer's target: its pixels are those of the buffer begin() took, so a frame is
    // drawn straight into what the compositor reads, with no copy of the whole window.
    SDL_Surface* canvas = nullptr;
    SDL_Renderer* renderer = nullptr;
    Buffer* drawing = nullptr;
    // The scale asked for, and the one the surface was last given (0: never set here).
    int bufferScale = 0;
    int surfaceScale = 0;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
        auto* s = static_cast<State*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && !s->shm)
            s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
    static void globalRemoved(void*, wl_registry*, uint32_t) {}

    void dropBuffer(Buffer& b) {
        if (canvas && canvas->pixels == b.pixels) canvas->pixels = nullptr;
        if (drawing == &b) drawing = nullptr;
        if (b.buffer) wl_buffer_destroy(b.buffer);
        if (b.pixels) munmap(b.pixels, b.bytes);
        b = Buffer();
    }

    // A buffer of w by h the compositor does not hold, made when there is none; null when
    // every one is held.
    Buffer* freeBuffer(int w, int h) {
        wl_display_dispatch_queue_pending(display, queue);
        if (Buffer* b = notHeld(w, h, kFewBuffers)) return b;
        // The compositor may have given buffers back that nobody has read off the connection
        // yet: one round trip on the private queue reads them (SDL's events stay queued for
        // SDL, which the loop asks before it sleeps). Only then is a buffer beyond the first
        // two made: each is the whole window's size.
        if (wl_display_roundtrip_queue(display, queue) < 0) return nullptr;
        return notHeld(w, h, kMostBuffers);
    }

    // A buffer of w by h the compositor does not hold, made while there are fewer than most.
    Buffer* notHeld(int w, int h, size_t most) {
        for (auto& b : buffers) {
            if (b->busy) continue;
            if (b->w == w && b->h == h) return b.get();
            dropBuffer(*b);
            return make(*b, w, h) ? b.get() : nullptr;
        }
        if (buffers.size() >= most) return nullptr;
        buffers.push_back(std::make_unique<Buffer>());
        return make(*buffers.back(), w, h) ? buffers.back().get() : nullptr;
    }

    bool make(Buffer& b, int w, int h) {
        const int stride = w * 4;
        const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
        int fd = memfd_create("ombrivane-frame", MFD_CLOEXEC);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            ::close(fd);
            return false;
        }
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
        wl_buffer* buffer =
            wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        b.buffer = buffer;
        b.pixels = pixels;
        b.bytes = bytes;
        b.w = w;
        b.h = h;
        wl_buffer_add_listener(buffer, &kBufferListener, &b);
        return true;
    }

    ~State() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (canvas) SDL_FreeSurface(canvas);
        canvas = nullptr;
        for (auto& b : buffers) dropBuffer(*b);
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (queue) wl_event_queue_destroy(queue);
    }
};

WaylandFrames::WaylandFrames() = default;
WaylandFrames::~WaylandFrames() = default;

bool WaylandFrames::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    return open(info.info.wl.display, info.info.wl.surface);
}

void WaylandFrames::setBufferScale(int scale) {
    if (state && scale > 0) state->bufferScale = scale;
}

bool WaylandFrames::open(wl_display* display, wl_surface* surface) {
    if (!display || !surface) return false;
    auto s = std::make_unique<State>();
    s->display = display;
    s->surface = surface;
    s->queue = wl_display_create_queue(s->display);
    if (!s->queue) return false;
    // The registry is asked through a wrapper of the display on the private queue, so that
    // SDL's queue sees none of its events.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(s->display));
    if (!wrapped) return false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), s->queue);
    s->registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener listener = {State::global, State::globalRemoved};
    wl_registry_add_listener(s->registry, &listener, s.get());
    if (wl_display_roundtrip_queue(s->display, s->queue) < 0 || !s->shm) return false;
    state = std::move(s);
    return true;
}

SDL_Renderer* WaylandFrames::renderer(int w, int h, bool& remade) {
    remade = false;
    if (!state || w <= 0 || h <= 0) return nullptr;
    State& s = *state;
    if (s.canvas && s.canvas->w == w && s.canvas->h == h) return s.renderer;
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.canvas) SDL_FreeSurface(s.canvas);
    s.renderer = nullptr;
    s.drawing = nullptr;
    // Without pixels of its own until begin() lends it a buffer's. Its format is the one SDL's
    // software renderer converts a YUV picture into, so the picture is scaled straight into
    // it; its bytes are the buffer's XRGB8888 (the compositor ignores the alpha byte).
    s.canvas =
        SDL_CreateRGBSurfaceWithFormatFrom(nullptr, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s.canvas) s.renderer = SDL_CreateSoftwareRenderer(s.canvas);
    remade = true;
    return s.renderer;
}

void WaylandFrames::close() {
    state.reset();
}

bool WaylandFrames::begin() {
    if (!state || !state->canvas) return false;
    State& s = *state;
    if (s.drawing) return true;
    Buffer* b = s.freeBuffer(s.canvas->w, s.canvas->h);
    if (!b) return false;
    s.canvas->pixels = b->pixels;
    s.drawing = b;
    return true;
}

bool WaylandFrames::present() {
    if (!state || !state->drawing) return false;
    State& s = *state;
    Buffer* b = s.drawing;
    s.drawing = nullptr;
    if (s.bufferScale != s.surfaceScale) {
        wl_surface_set_buffer_scale(s.surface, s.bufferScale);
        s.surfaceScale = s.bufferScale;
    }
    wl_surface_attach(s.surface, b->buffer, 0, 0);
    wl_surface_damage(s.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(s.surface);
    b->busy = true;
    wl_display_flush(s.display);
    return true;
}

}  // namespace graphical
