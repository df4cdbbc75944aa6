#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/mask/EventLoop.h"
#include "backends/mask/Reader.h"

namespace x11 {

// The screen beneath, read from the X root: into memory shared with the
// server where it shares memory (MIT-SHM), else through the connection. A
// read is a request whose answer the reader looks for at each turn of the
// loop, so no tick waits for the server, however slow the link.
class XRootReader : public mask::Reader {
public:
    // Reads from the root, width x height. Throws EOSError(BadAlloc) when
    // there is no memory for a read of the whole root.
    XRootReader(mask::EventLoop& loop, mask::ReaderEvents events, Display* display, int width, int height);
    XRootReader(const XRootReader&) = delete;
    XRootReader& operator=(const XRootReader&) = delete;
    ~XRootReader() override;

    void Request(const mask::Box& box) override;

private:
    void SetUpSharedMemory();
    void Send();
    void LookForAnswer();
    // The answer's pixels as 32-bit words.
    mask::PixelRows Words(const std::uint8_t* data, int width, int height);

    mask::EventLoop& loop_;
    mask::ReaderEvents events_;
    Display* display_;
    Window root_;
    mask::Box screen_;
    int bitsPerPixel_ = 32;
    int scanlinePad_ = 32;
    bool swapped_ = false;
    XShmSegmentInfo shared_{};
    std::vector<std::uint32_t> words_;
    mask::Box owed_;
    mask::Box reading_;
    unsigned int sequence_ = 0;
    bool underWay_ = false;
    bool delivering_ = false;
    bool failed_ = false;
    std::unique_ptr<mask::Watch> lookForAnswer_;
};

}  // namespace x11
