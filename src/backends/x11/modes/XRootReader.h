#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/loop/EventLoop.h"
#include "backends/overlay/FailOnce.h"
#include "backends/overlay/Reader.h"
#include "backends/x11/connection/PixmapFormat.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/modes/DamageWatch.h"

namespace x11 {

// The screen beneath, read from the X root: into memory shared with the
// server where it shares memory (MIT-SHM), else through the connection. A
// read is a request whose answer the reader looks for at each turn of the
// loop, so no tick waits for the server, however slow the link. Where the
// server has the Damage extension, it tells what changes beneath.
class XRootReader : public overlay::Reader {
public:
    // Reads from the root, width x height.
    XRootReader(loop::EventLoop& loop, overlay::ReaderEvents events, Display* display, int width, int height);
    XRootReader(const XRootReader&) = delete;
    XRootReader& operator=(const XRootReader&) = delete;
    ~XRootReader() override;

    void Request(const mask::Box& box) override;
    bool TellsChanges() const override { return changes_ != nullptr; }

private:
    void Send();
    void LookForAnswer();
    // The answer's pixels as 32-bit words.
    overlay::PixelRows Words(const std::uint8_t* data, int width, int height);

    loop::EventLoop& loop_;
    overlay::ReaderEvents events_;
    overlay::FailOnce failure_;
    Display* display_;
    Window root_;
    mask::Box screen_;
    PixmapFormat format_;
    bool swapped_;
    SharedSegment shared_;
    std::vector<std::uint32_t> words_;
    // The box asked for, until its answer arrives.
    mask::Box reading_;
    unsigned int sequence_ = 0;
    bool underWay_ = false;
    bool delivering_ = false;
    std::unique_ptr<loop::Watch> lookForAnswer_;
    std::unique_ptr<DamageWatch> changes_;
};

}  // namespace x11
