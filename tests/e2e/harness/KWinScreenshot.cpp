/*
 * Takes a picture of KWin's active screen over D-Bus and turns it into an Image. Each attempt
 * passes KWin the write end of a pipe, while a thread drains the read end; the reply gives the
 * dimensions by which the bytes are checked and unpacked. Attempts repeat while the bus answers
 * that the service, object or method is unknown.
 */
#include "harness/KWinScreenshot.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "harness/Eventually.h"

namespace e2e {
namespace {

struct BusRelease {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageRelease {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusPtr = std::unique_ptr<sd_bus, BusRelease>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageRelease>;

// sd-bus returns negative errno values, hence the sign change before strerror.
void Check(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(-result));
    }
}

BusPtr Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    Check(sd_bus_new(&bus), "sd_bus_new");
    // Ownership is taken before the remaining steps, so that a throw from any of them still
    // releases the connection.
    BusPtr owned(bus);
    Check(sd_bus_set_address(bus, address.c_str()), "sd_bus_set_address");
    Check(sd_bus_set_bus_client(bus, 1), "sd_bus_set_bus_client");
    Check(sd_bus_start(bus), "sd_bus_start");
    return owned;
}

// Looks up one unsigned value in the reply's a{sv} dictionary. It rewinds the whole message first,
// so calls may ask for keys in any order. A key that is absent, or whose value is not of type "u",
// gives 0.
std::uint32_t Number(sd_bus_message* reply, std::string_view wanted) {
    std::uint32_t found = 0;
    Check(sd_bus_message_rewind(reply, 1), "rewind");
    Check(sd_bus_message_enter_container(reply, 'a', "{sv}"), "reply");
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* key = nullptr;
        Check(sd_bus_message_read(reply, "s", &key), "reply key");
        const char* contents = nullptr;
        Check(sd_bus_message_peek_type(reply, nullptr, &contents), "reply value");
        if (std::string_view(key) == wanted && std::string_view(contents) == "u") {
            Check(sd_bus_message_read(reply, "v", "u", &found), "reply value");
        } else {
            // The value has to be consumed even when unwanted, as the entry can be left only once
            // it is read to its end.
            Check(sd_bus_message_skip(reply, "v"), "reply value");
        }
        Check(sd_bus_message_exit_container(reply), "reply");
    }
    return found;
}

// One capture, or the name of the error KWin answered with.
std::string TryShot(sd_bus* bus, Image& image) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    // KWin writes the picture from a thread of its own once it has replied;
    // it is read meanwhile, as it outgrows the pipe, until KWin closes its
    // end: a KWin that keeps it open fails the shot, not the test's time.
    std::string bytes;
    // The thread writes whole and failure without a lock; they are read only after join(). The
    // done flag is atomic because it is polled while the thread still runs.
    bool whole = false;
    int failure = 0;
    std::atomic<bool> done = false;
    std::jthread reading([&bytes, &whole, &failure, &done, fd = ends[0]](std::stop_token stop) {
        char chunk[65536];
        while (!stop.stop_requested()) {
            pollfd readable{fd, POLLIN, 0};
            // The 50 ms limit lets the loop notice a stop request even when no data comes and the
            // pipe stays open.
            if (poll(&readable, 1, 50) <= 0) {
                continue;
            }
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) {
                // A read of 0 bytes is the end of the picture, reached once no write end is open
                // any more.
                whole = got == 0;
                failure = got < 0 ? errno : 0;
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        close(fd);
        done = true;
    });
    sd_bus_message* made = nullptr;
    int r = sd_bus_message_new_method_call(bus, &made, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                           "org.kde.KWin.ScreenShot2", "CaptureActiveScreen");
    MessagePtr call(made);
    r = r < 0 ? r : sd_bus_message_append(made, "a{sv}h", 1, "native-resolution", "b", 1, ends[1]);
    // The message holds its own duplicate of the descriptor, so this one can go at once. Left
    // open, it would keep the reader from ever seeing the end.
    close(ends[1]);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answered = nullptr;
    r = r < 0 ? r : sd_bus_call(bus, made, 10'000'000, &error, &answered);
    MessagePtr reply(answered);
    // Drops the message's duplicate of the write end too, which leaves KWin's as the one that
    // decides when the picture ends.
    call.reset();
    if (r < 0) {
        // The thread refers to locals of this function, so it is stopped and joined before
        // returning; no end of the picture can be counted on after a failed call.
        reading.request_stop();
        reading.join();
        std::string name = error.name != nullptr ? error.name : std::strerror(-r);
        sd_bus_error_free(&error);
        return name;
    }
    const bool finished = Eventually([&] { return done.load(); }, std::chrono::seconds(10));
    reading.request_stop();
    reading.join();
    if (!finished) {
        throw std::runtime_error("KWin kept its end of the picture's pipe open ten seconds after its reply");
    }
    if (!whole) {
        throw std::system_error(failure, std::generic_category(), "reading KWin's picture");
    }
    const std::uint32_t width = Number(answered, "width");
    const std::uint32_t height = Number(answered, "height");
    const std::uint32_t stride = Number(answered, "stride");
    // Rows may be padded, so stride can exceed the 4 bytes per pixel: 100 pixels need at least
    // 400, and with a stride of 512 and 50 rows exactly 25600 bytes must have come.
    if (width == 0 || stride < width * 4 || bytes.size() != std::size_t{stride} * height) {
        throw std::runtime_error("KWin's picture is not what its reply says: " + std::to_string(bytes.size()) +
                                 " bytes for " + std::to_string(width) + "x" + std::to_string(height));
    }
    image = Image{{0, 0, static_cast<int>(width), static_cast<int>(height)},
                  std::vector<std::uint32_t>(std::size_t{width} * height)};
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, bytes.data() + y * stride + x * 4, 4);
            // Rows are found by stride but stored without padding, and the top byte is cleared:
            // 0xFF102030 becomes 0x102030.
            image.Pixels[y * width + x] = pixel & 0xFFFFFF;
        }
    }
    return {};
}

}  // namespace

Image KWinShot(const HeadlessCompositor& kwin) {
    const BusPtr bus = Connect(kwin.SessionBus());
    // Just started, KWin may not serve its screenshots yet.
    Image image;
    std::string failure;
    // Success, an empty name, ends the wait, and so does any error other than these three, which
    // is then reported without further attempts.
    const auto settled = [&] {
        failure = TryShot(bus.get(), image);
        const bool starting = failure == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                              failure == "org.freedesktop.DBus.Error.UnknownObject" ||
                              failure == "org.freedesktop.DBus.Error.UnknownMethod";
        return !starting;
    };
    // The wait also ends on a lasting error, so its result alone does not prove that there is a
    // picture.
    if (!Eventually(settled, std::chrono::seconds(10), std::chrono::milliseconds(50)) || !failure.empty()) {
        throw std::runtime_error("KWin gave no screenshot: " + failure);
    }
    return image;
}

}  // namespace e2e
