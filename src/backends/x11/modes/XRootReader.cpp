/*
 * Reads boxes of the root without blocking the loop. Request notes the box and Send issues the
 * request through XCB, on the connection Xlib uses; LookForAnswer then polls at each turn of the
 * loop until the reply or an error is there. The pixels pass through Words to events_.Arrived, and
 * a box asked for during that call is sent after it. One shared segment serves every read, so its
 * pixels hold only until the next request. An error goes to failure_, after which Request sends
 * nothing.
 */
#include "backends/x11/modes/XRootReader.h"

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "backends/x11/connection/XErrors.h"
#include "backends/x11/Texts.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// The byte at the lowest address is 1 only where the least significant byte comes first.
bool NativeLsbFirst() {
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
}

}  // namespace

XRootReader::XRootReader(loop::EventLoop& loop, overlay::ReaderEvents events, Display* display, int width, int height)
    : loop_(loop),
      events_(std::move(events)),
      failure_(loop, [this](const std::string& reason) { events_.Failed(reason); }),
      display_(display),
      root_(DefaultRootWindow(display)),
      screen_{0, 0, width, height},
      format_(PixmapFormatOf(display, DefaultDepth(display, DefaultScreen(display)))),
      swapped_((ImageByteOrder(display) == LSBFirst) != NativeLsbFirst()),
      shared_(AttachSegment(display, format_.Stride(width) * static_cast<std::size_t>(height))) {
    // Changes are cut to the root, and those wholly outside it are not told. Without the extension
    // changes_ stays null, which is what TellsChanges reports.
    if (DamageWatch::Offered(display)) {
        changes_ = std::make_unique<DamageWatch>(loop_, display, [this](const mask::Box& box) {
            if (const mask::Box within = box.Intersected(screen_); !within.Empty() && events_.Changed) {
                events_.Changed(within);
            }
        });
    }
}

XRootReader::~XRootReader() {
    // The round trip makes the server finish the pending read before the members, and the segment
    // with them, are destroyed. A read through the connection writes into no memory of this
    // object.
    if (underWay_ && shared_) {
        // The server may still be writing into the memory.
        XSync(display_, False);
    }
}

void XRootReader::Request(const mask::Box& box) {
    reading_ = box.Intersected(screen_);
    // Asked from within Arrived, whose pixels the server must not overwrite
    // yet: sent once it returns.
    if (!delivering_ && !failure_.Failed()) {
        Send();
    }
}

void XRootReader::Send() {
    // Also ends the chain from LookForAnswer when nothing was asked for during the delivery.
    if (reading_.Empty()) {
        return;
    }
    xcb_connection_t* connection = XGetXCBConnection(display_);
    const auto x = static_cast<std::int16_t>(reading_.Left);
    const auto y = static_cast<std::int16_t>(reading_.Top);
    const auto width = static_cast<std::uint16_t>(reading_.Width());
    const auto height = static_cast<std::uint16_t>(reading_.Height());
    // ~0u asks for all planes. The shared read starts at offset 0 of the segment, so the box's
    // rows lie at its beginning, whatever the box's place on the root.
    sequence_ = shared_
                    ? xcb_shm_get_image(connection, static_cast<xcb_drawable_t>(root_), x, y, width, height, ~0u,
                                        XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_shm_seg_t>(shared_->shmseg), 0)
                          .sequence
                    : xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(root_), x, y,
                                    width, height, ~0u)
                          .sequence;
    // Without the flush the request could stay in the output buffer, and polling alone would wait
    // for an answer to something never sent.
    xcb_flush(connection);
    underWay_ = true;
    lookForAnswer_ = loop_.EachTurn([this] { LookForAnswer(); });
}

void XRootReader::LookForAnswer() {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Zero means that the answer is still to come; otherwise reply or error is set, or neither if
    // the connection broke, which counts as BadImplementation below.
    if (xcb_poll_for_reply(XGetXCBConnection(display_), sequence_, &reply, &error) == 0) {
        return;
    }
    lookForAnswer_.reset();
    underWay_ = false;
    if (error != nullptr || reply == nullptr) {
        const std::uint8_t code = error != nullptr ? error->error_code : BadImplementation;
        std::free(error);
        std::free(reply);
        failure_.Fail(texts::CannotRead + ErrorText(display_, code));
        return;
    }
    // With shared memory the reply holds only a description, and the pixels are in the segment.
    const std::uint8_t* data =
        shared_ ? reinterpret_cast<const std::uint8_t*>(shared_->shmaddr)
            : xcb_get_image_data(static_cast<xcb_get_image_reply_t*>(reply));
    // Emptied before the delivery, so that a Request from within Arrived can leave the next box
    // here for the Send below.
    const mask::Box read = std::exchange(reading_, {});
    delivering_ = true;
    events_.Arrived({read, Words(data, read.Width(), read.Height())});
    delivering_ = false;
    // Without shared memory the rows may point into the reply, so it is freed only after Arrived
    // has returned.
    std::free(reply);
    Send();
}

overlay::PixelRows XRootReader::Words(const std::uint8_t* data, int width, int height) {
    // The rows are packed for the box's width, not the root's.
    const std::size_t stride = format_.Stride(width);
    // No copy is made here, so the result lives only as long as data. The stride is counted in
    // words: rows of 400 bytes give 100.
    if (format_.BitsPerPixel == 32 && !swapped_) {
        // The server's words as they are.
        return {const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(data)), width, height, stride / 4,
                false};
    }
    words_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int bytes = format_.BitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes);
            // The server's byte order, whatever the program's.
            const bool lsbFirst = swapped_ != NativeLsbFirst();
            for (int b = 0; b < bytes; ++b) {
                // For three bytes 56 34 12 (hex), least significant first, the shifts are 0, 8 and
                // 16 and give 0x123456; the other order shifts by 16, 8 and 0 and gives 0x563412.
                const int shift = 8 * (lsbFirst ? b : bytes - 1 - b);
                value |= static_cast<std::uint32_t>(pixel[b]) << shift;
            }
            words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                value;
        }
    }
    return {words_.data(), width, height, static_cast<std::size_t>(width), false};
}

}  // namespace x11
