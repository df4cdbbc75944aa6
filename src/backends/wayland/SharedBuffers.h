// Shared memory for pixels handed to the compositor: one file mapped by the program and
// the compositor, cut into equal slots, each a wl_buffer at a time.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/overlay/PixelRows.h"
#include "backends/wayland/Proxies.h"

namespace wayland {

class SharedBuffers {
public:
    // Throws platform::Exception when the memory cannot be had.
    SharedBuffers(wl_shm* shm, int slots, std::size_t slotBytes);
    SharedBuffers(const SharedBuffers&) = delete;
    SharedBuffers& operator=(const SharedBuffers&) = delete;

    std::size_t SlotBytes() const { return slotBytes_; }
    // Called whenever the compositor gives a buffer back.
    void OnRelease(void (*released)(void*), void* data) {
        released_ = released;
        releasedData_ = data;
    }
    // The slot's wl_buffer in this shape, made anew only when the shape
    // changes; false when the shape does not fit a slot. Only for a slot
    // that is not busy.
    bool Shape(int slot, int width, int height, int stride, std::uint32_t format);
    wl_buffer* Buffer(int slot) const { return slots_[static_cast<std::size_t>(slot)].Proxy.get(); }
    overlay::PixelRows Rows(int slot, bool bottomUp = false) const;
    // Whether the compositor still reads the slot's buffer: from an attach
    // until its release.
    bool Busy(int slot) const { return slots_[static_cast<std::size_t>(slot)].Busy; }
    void MarkBusy(int slot) { slots_[static_cast<std::size_t>(slot)].Busy = true; }

private:
    struct Unmap {
        std::size_t Size;
        void operator()(void* memory) const;
    };
    struct Slot {
        SharedBuffers* Owner = nullptr;
        OwnedBuffer Proxy;
        int Width = 0;
        int Height = 0;
        int Stride = 0;
        std::uint32_t Format = 0;
        bool Busy = false;
    };
    static void BufferRelease(void* slot, wl_buffer* buffer);

    std::size_t slotBytes_;
    std::size_t size_ = 0;
    std::unique_ptr<void, Unmap> memory_;
    OwnedShmPool pool_;
    // The buffers go before their pool and its memory.
    std::vector<Slot> slots_;
    void (*released_)(void*) = nullptr;
    void* releasedData_ = nullptr;
};

}  // namespace wayland
