/*
 * Reads the dictionary a capture call answers with and judges whether it describes a usable
 * picture. ReadCaptureReply throws dbus::Error where the message cannot be read, while Flaw and
 * Oversize return a text for the user, empty when there is nothing to object to.
 */
#include "backends/kwin/CaptureReply.h"

#include <string_view>

#include "backends/dbus/Error.h"
#include "backends/kwin/Texts.h"

namespace kwin {
namespace {

// Reads a u held by the variant that comes next, or passes it over where
// it holds anything else.
void ReadNumber(sd_bus_message* reply, std::uint32_t& into) {
    char type = 0;
    const char* contents = nullptr;
    dbus::Check(sd_bus_message_peek_type(reply, &type, &contents), texts::ReadingReply);
    // Peeking consumes nothing, so either branch still finds the whole variant. With another type
    // inside, into keeps the value it had.
    if (type == 'v' && std::string_view(contents) == "u") {
        dbus::Check(sd_bus_message_enter_container(reply, 'v', "u"), texts::ReadingReply);
        dbus::Check(sd_bus_message_read_basic(reply, 'u', &into), texts::ReadingReply);
        dbus::Check(sd_bus_message_exit_container(reply), texts::ReadingReply);
    } else {
        dbus::Check(sd_bus_message_skip(reply, "v"), texts::ReadingReply);
    }
}

}  // namespace

CaptureReply ReadCaptureReply(sd_bus_message* reply) {
    constexpr const char* what = texts::ReadingReply;
    CaptureReply read;
    dbus::Check(sd_bus_message_enter_container(reply, 'a', "{sv}"), what);
    // Entering gives 0 at the end of the array, which Check passes on and which ends the loop.
    while (dbus::Check(sd_bus_message_enter_container(reply, 'e', "sv"), what) > 0) {
        const char* key = nullptr;
        dbus::Check(sd_bus_message_read_basic(reply, 's', &key), what);
        const std::string_view name(key);
        if (name == "width") {
            ReadNumber(reply, read.Width);
        } else if (name == "height") {
            ReadNumber(reply, read.Height);
        } else if (name == "stride") {
            ReadNumber(reply, read.Stride);
        } else if (name == "format") {
            ReadNumber(reply, read.Format);
        } else {
            // An unknown key's value must be passed over too, as sd-bus refuses to leave an entry
            // that is not read to its end.
            dbus::Check(sd_bus_message_skip(reply, "v"), what);
        }
        dbus::Check(sd_bus_message_exit_container(reply), what);
    }
    dbus::Check(sd_bus_message_exit_container(reply), what);
    return read;
}

std::string Flaw(const CaptureReply& reply, std::size_t bytes) {
    if (reply.Format != FormatRgb32 && reply.Format != FormatArgb32 && reply.Format != FormatArgb32Premultiplied) {
        return texts::UnknownFormat(reply.Format);
    }
    // Dividing the stride avoids a 32-bit overflow in Width * 4. A width of 100 needs a stride of
    // at least 400; longer, padded rows pass.
    if (reply.Width == 0 || reply.Height == 0 || reply.Stride % 4 != 0 ||
        reply.Stride / 4 < reply.Width) {
        return texts::Contradictory(reply.Width, reply.Height, reply.Stride);
    }
    // Widened before multiplying: in 32 bits, 65536 * 65536 would wrap to 0.
    const std::size_t expected = static_cast<std::size_t>(reply.Stride) * reply.Height;
    if (bytes != expected) {
        return texts::WrongLength(bytes, expected);
    }
    return {};
}

std::string Oversize(const CaptureReply& reply, const MostPicture& most) {
    if (reply.Width > most.Width || reply.Height > most.Height) {
        return texts::TooLarge(reply.Width, reply.Height, most.Width, most.Height);
    }
    // Checked apart from the width, as Flaw lets a narrow picture have rows of great length.
    if (reply.Stride > most.Stride()) {
        return texts::RowsTooLong(reply.Stride, most.Stride());
    }
    return {};
}

}  // namespace kwin
