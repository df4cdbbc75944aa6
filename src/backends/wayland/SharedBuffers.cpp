/*
 * Makes one block of shared memory, divided into slots of equal size, that this program and the
 * compositor both map. Shape lays a wl_buffer over a slot, Rows gives the program's view of the
 * same bytes, and BufferRelease marks the slot free again. Shape has to succeed before Rows, which
 * takes its measures from the slot.
 */
#include "backends/wayland/SharedBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "backends/wayland/Texts.h"
#include "platform/SysUtils.h"

namespace wayland {
namespace {

// Takes the error as an argument because the cleanup before a throw can change errno.
[[noreturn]] void Fail(const char* what, int error) {
    throw platform::Exception(std::string("Wayland: ") + what + ": " + std::strerror(error));
}

}  // namespace

// Slots point back to this object and listeners point to the slots, so neither may move once made.
SharedBuffers::SharedBuffers(wl_shm* shm, int slots, std::size_t slotBytes)
    : slotBytes_(slotBytes), size_(slotBytes * static_cast<std::size_t>(slots)), slots_(static_cast<std::size_t>(slots)) {
    // A pool's size is a signed 32-bit number in the protocol, and a mapping cannot be empty.
    if (size_ == 0 || size_ > INT32_MAX) {
        Fail(texts::NoMemoryOfThisSize, EOVERFLOW);
    }
    const int fd = memfd_create("streicher-overlay", MFD_CLOEXEC);
    if (fd < 0) {
        Fail(texts::NoMemory, errno);
    }
    if (ftruncate(fd, static_cast<off_t>(size_)) != 0) {
        const int error = errno;
        close(fd);
        Fail(texts::NoMemory, error);
    }
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const int error = errno;
        close(fd);
        Fail(texts::NoMapping, error);
    }
    // The mapping holds the memory by itself, so it outlives the descriptor closed below.
    memory_ = std::unique_ptr<void, Unmap>(memory, Unmap{size_});
    pool_.reset(wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_)));
    // The compositor got its own copy of the descriptor with the request.
    close(fd);
    for (Slot& slot : slots_) {
        slot.Owner = this;
    }
}

void SharedBuffers::Unmap::operator()(void* memory) const {
    munmap(memory, Size);
}

// Gives false for a shape that does not fit the slot, leaving the slot's earlier buffer as it was.
bool SharedBuffers::Shape(int slot, int width, int height, int stride, std::uint32_t format) {
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // The same shape again keeps its wl_buffer, so repeated reads of one size cost no new objects.
    if (s.Proxy && s.Width == width && s.Height == height && s.Stride == stride && s.Format == format) {
        return true;
    }
    // Pixels take 4 bytes: 96 x 96 needs a stride of at least 384, and with that 36864 bytes of
    // the slot.
    if (width <= 0 || height <= 0 || stride < width * 4 ||
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) > slotBytes_) {
        return false;
    }
    static constexpr wl_buffer_listener events = [] {
        wl_buffer_listener table{};
        table.release = BufferRelease;
        return table;
    }();
    // Slot 0 starts at byte 0 of the pool and slot 1 at slotBytes_, the same offsets Rows uses.
    s.Proxy.reset(wl_shm_pool_create_buffer(pool_.get(),
                                            static_cast<std::int32_t>(slotBytes_ * static_cast<std::size_t>(slot)),
                                            width, height, stride, format));
    wl_buffer_add_listener(s.Proxy.get(), &events, &s);
    s.Width = width;
    s.Height = height;
    s.Stride = stride;
    s.Format = format;
    s.Busy = false;
    return true;
}

overlay::PixelRows SharedBuffers::Rows(int slot, bool bottomUp) const {
    const Slot& s = slots_[static_cast<std::size_t>(slot)];
    auto* start = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory_.get()) +
                                                   slotBytes_ * static_cast<std::size_t>(slot));
    // The protocol counts the stride in bytes and PixelRows in words, so 384 becomes 96.
    return {start, s.Width, s.Height, static_cast<std::size_t>(s.Stride) / 4, bottomUp};
}

void SharedBuffers::BufferRelease(void* slot, wl_buffer*) {
    auto* s = static_cast<Slot*>(slot);
    // Cleared before the callback, so that code called from there already finds the slot free.
    s->Busy = false;
    if (s->Owner->released_) {
        s->Owner->released_(s->Owner->releasedData_);
    }
}

}  // namespace wayland
