/*
 * Shows an inverted disc by capturing the screen under its box and committing those pixels,
 * inverted, to an overlay layer surface. The constructor binds the compositor's globals, prepares
 * two shared-memory buffers and waits for the surface's first configure, before which no buffer
 * may be attached. Run then moves the centre on a timer, and each tick goes through Ask to the
 * reader. The answer comes back through Arrived to Show, which draws into a buffer the compositor
 * has let go of. Callbacks leave their errors in failure_, which Run turns into an exception.
 */
#include "LayerSurfaceLimit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

constexpr int DiscSize = 60;
// How far the disc's centre keeps from the screen's edges, as the program's.
constexpr int EdgeMargin = 31;
constexpr auto Tick = std::chrono::milliseconds(50);
// Four bytes a pixel: 60 * 60 * 4 = 14400, so the two buffers share a mapping of 28800 bytes.
constexpr std::size_t BufferBytes = DiscSize * DiscSize * 4;

// Keeps the coordinate between 31 and extent - 31, turning the step round at either end. With
// extent 1280, 1240 plus a step of 12 is 1252, which becomes 1249 with the step now -12.
void Bounce(int& coordinate, int& step, int extent) {
    coordinate += step;
    if (coordinate > extent - EdgeMargin || coordinate < EdgeMargin) {
        coordinate = coordinate < EdgeMargin ? EdgeMargin : extent - EdgeMargin;
        step = -step;
    }
}

// Distances are doubled so that pixel centres, which lie on halves, stay whole numbers. Pixel (0,
// 25) gives 59² + 9² = 3562, within 3600; (0, 24) gives 3602 and is out.
bool InDisc(int x, int y) {
    const int dx = 2 * x + 1 - DiscSize;
    const int dy = 2 * y + 1 - DiscSize;
    return dx * dx + dy * dy <= DiscSize * DiscSize;
}

}  // namespace

LayerSurfaceLimit::LayerSurfaceLimit(PollLoop& loop, const std::string& waylandSocket, int screenWidth,
                                     int screenHeight)
    : loop_(loop), screenWidth_(screenWidth), screenHeight_(screenHeight), x_(screenWidth / 3), y_(screenHeight / 3) {
    display_ = wl_display_connect(waylandSocket.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the compositor at " + waylandSocket);
    }
    // Static because libwayland keeps the pointer to a listener, not a copy of it; the same goes
    // for the other listeners here.
    static constexpr wl_registry_listener registryEvents{RegistryGlobal, RegistryGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryEvents, this);
    // The globals are announced during this round trip, and RegistryGlobal fills in the pointers
    // checked next.
    wl_display_roundtrip(display_);
    if (compositor_ == nullptr || shm_ == nullptr || layerShell_ == nullptr) {
        throw std::runtime_error("the compositor offers no layer shell");
    }

    const int fd = memfd_create("streicher-layer-limit", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 2 * BufferBytes) != 0) {
        throw std::runtime_error(std::string("no shared memory: ") + std::strerror(errno));
    }
    memory_ = mmap(nullptr, 2 * BufferBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, 2 * BufferBytes);
    // The mapping and the pool each keep the memory alive without this descriptor.
    close(fd);
    if (memory_ == MAP_FAILED) {
        throw std::runtime_error(std::string("no shared memory: ") + std::strerror(errno));
    }
    static constexpr wl_buffer_listener bufferEvents{Released};
    for (int slot = 0; slot < 2; ++slot) {
        Buffer& buffer = buffers_[slot];
        buffer.Proxy = wl_shm_pool_create_buffer(pool, static_cast<int>(slot * BufferBytes), DiscSize, DiscSize,
                                                 DiscSize * 4, WL_SHM_FORMAT_ARGB8888);
        buffer.Pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory_) + slot * BufferBytes);
        // The listener gets the address of the array element, which stays put because the object
        // cannot be copied.
        wl_buffer_add_listener(buffer.Proxy, &bufferEvents, &buffer);
    }
    // The buffers made from the pool keep its memory in use after it is gone.
    wl_shm_pool_destroy(pool);

    surface_ = wl_compositor_create_surface(compositor_);
    // An empty input region lets clicks pass through to whatever lies beneath the disc.
    wl_region* nothing = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(layerShell_, surface_, nullptr,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "streicher-limit");
    static constexpr zwlr_layer_surface_v1_listener layerEvents{Configure, Closed};
    zwlr_layer_surface_v1_add_listener(layerSurface_, &layerEvents, this);
    // Anchored to the top left corner, the surface is placed by its top and left margins, which
    // Show uses as screen coordinates.
    zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // With -1 the surface ignores the space panels reserve; otherwise they would shift it away
    // from the box that was captured.
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
    zwlr_layer_surface_v1_set_size(layerSurface_, DiscSize, DiscSize);
    // This commit carries no buffer on purpose: it asks for the first configure, which the round
    // trip then collects.
    wl_surface_commit(surface_);
    wl_display_roundtrip(display_);
    if (!configured_) {
        throw std::runtime_error("the compositor did not place the layer surface");
    }
    connectionWatch_ = loop_.WatchFd(wl_display_get_fd(display_), loop::EventLoop::Ready::Readable,
                                     [this] { Dispatch(); });
    reader_ = std::make_unique<kwin::ScreenShotReader>(
        loop_, overlay::ReaderEvents{.Arrived = [this](const overlay::Read& read) { Arrived(read); },
                                  .Failed = [this](const std::string& reason) { failure_ = reason; }});
}

// The reader and the watch go first because their callbacks use this object. The layer surface
// goes before the surface it gives a role to, and the connection last, as every proxy belongs to
// it.
LayerSurfaceLimit::~LayerSurfaceLimit() {
    reader_.reset();
    connectionWatch_.reset();
    if (layerSurface_ != nullptr) {
        zwlr_layer_surface_v1_destroy(layerSurface_);
    }
    if (surface_ != nullptr) {
        wl_surface_destroy(surface_);
    }
    for (Buffer& buffer : buffers_) {
        if (buffer.Proxy != nullptr) {
            wl_buffer_destroy(buffer.Proxy);
        }
    }
    if (memory_ != nullptr && memory_ != MAP_FAILED) {
        munmap(memory_, 2 * BufferBytes);
    }
    if (layerShell_ != nullptr) {
        zwlr_layer_shell_v1_destroy(layerShell_);
    }
    if (shm_ != nullptr) {
        wl_shm_destroy(shm_);
    }
    if (compositor_ != nullptr) {
        wl_compositor_destroy(compositor_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_disconnect(display_);
    }
}

// The centre moves at each tick even while a capture is under way, so slow captures lower the
// count returned but do not slow the disc. A later call goes on from where the disc stopped.
int LayerSurfaceLimit::Run(std::chrono::milliseconds duration) {
    shown_ = 0;
    const auto start = std::chrono::steady_clock::now();
    int ticks = 0;
    std::unique_ptr<loop::Watch> next;
    std::function<void()> tick = [&] {
        Bounce(x_, stepX_, screenWidth_);
        Bounce(y_, stepY_, screenHeight_);
        Ask();
        // On the clock, as the program's timer is, whatever a tick took.
        const auto due = start + ++ticks * Tick;
        next = loop_.After(std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()),
                           tick);
    };
    next = loop_.After(Tick, tick);
    loop_.TurnUntil([&] { return failure_.has_value(); }, duration);
    if (failure_) {
        throw std::runtime_error("the reader failed: " + *failure_);
    }
    return shown_;
}

void LayerSurfaceLimit::Ask() {
    // One capture under way at a time, as the program asks: a tick meanwhile
    // is owed, and asked for as the capture arrives.
    if (underWay_) {
        // A flag and not a count: three ticks during one capture lead to a single further request,
        // for the newest box.
        owed_ = true;
        return;
    }
    underWay_ = true;
    owed_ = false;
    reader_->Request(DiscBox());
}

void LayerSurfaceLimit::Arrived(const overlay::Read& read) {
    // Cleared before Ask is called below, which would otherwise only note another owed tick and
    // send nothing.
    underWay_ = false;
    Show(read);
    if (owed_) {
        Ask();
    }
}

void LayerSurfaceLimit::Show(const overlay::Read& read) {
    // With both buffers still held by the compositor this capture is dropped and not counted,
    // since drawing into one could change pixels being shown.
    Buffer* buffer = !buffers_[0].Busy ? &buffers_[0] : !buffers_[1].Busy ? &buffers_[1] : nullptr;
    if (buffer == nullptr) {
        return;
    }
    // Where the disc is now, from what of it the capture holds.
    const mask::Box box = DiscBox();
    for (int y = 0; y < DiscSize; ++y) {
        for (int x = 0; x < DiscSize; ++x) {
            // The disc may have moved since the request. If the capture began at 400 and the box
            // is now at 412, column 0 takes captured column 12, and columns 48 to 59 fall outside
            // it and stay transparent.
            const int fromX = box.Left + x - read.Area.Left;
            const int fromY = box.Top + y - read.Area.Top;
            const bool covered =
                InDisc(x, y) && fromX >= 0 && fromY >= 0 && fromX < read.Pixels.Width && fromY < read.Pixels.Height;
            // The XOR inverts the colour alone and the OR makes it opaque: 0x00336699 becomes
            // 0xFFCC9966.
            buffer->Pixels[y * DiscSize + x] =
                covered ? (read.Pixels.At(fromX, fromY) ^ 0x00FFFFFFu) | 0xFF000000u : 0;
        }
    }
    // The margin takes effect with the commit below, so the new place and the new pixels appear
    // together.
    zwlr_layer_surface_v1_set_margin(layerSurface_, box.Top, 0, 0, box.Left);
    wl_surface_attach(surface_, buffer->Proxy, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, DiscSize, DiscSize);
    wl_surface_commit(surface_);
    buffer->Busy = true;
    // Sent at once, as the commit would otherwise sit in the client's queue until Dispatch next
    // runs.
    wl_display_flush(display_);
    ++shown_;
}

void LayerSurfaceLimit::Dispatch() {
    if (wl_display_dispatch(display_) < 0) {
        failure_ = std::string("the compositor's connection broke: ") + std::strerror(errno);
        // Without this the broken connection could keep waking the loop. The stored failure ends
        // Run's wait.
        connectionWatch_.reset();
        return;
    }
    wl_display_flush(display_);
}

// Right and bottom are exclusive: a centre at 426 gives 396 to 456. With the centre at least 31
// from an edge, the box keeps a pixel clear of it.
mask::Box LayerSurfaceLimit::DiscBox() const {
    return {x_ - DiscSize / 2, y_ - DiscSize / 2, x_ - DiscSize / 2 + DiscSize, y_ - DiscSize / 2 + DiscSize};
}

void LayerSurfaceLimit::RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                                       std::uint32_t) {
    auto* limit = static_cast<LayerSurfaceLimit*>(self);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Version 4 is what wl_surface_damage_buffer in Show needs.
        limit->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        limit->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        limit->layerShell_ =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    }
}

// The acknowledgement has to precede the first commit with a buffer. The suggested size goes
// unused because the buffers are fixed at 60 by 60.
void LayerSurfaceLimit::Configure(void* self, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t,
                                  std::uint32_t) {
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    static_cast<LayerSurfaceLimit*>(self)->configured_ = true;
}

// The user data is the Buffer itself, which Show may now draw into again.
void LayerSurfaceLimit::Released(void* buffer, wl_buffer*) {
    static_cast<Buffer*>(buffer)->Busy = false;
}
