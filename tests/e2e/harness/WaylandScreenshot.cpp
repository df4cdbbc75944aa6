/*
 * Runs grim against the compositor, then parses the binary PPM it leaves into an Image whose area
 * starts at 0,0 and whose pixels are 0xRRGGBB.
 */
#include "harness/WaylandScreenshot.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

Image WaylandShot(const HeadlessCompositor& compositor) {
    const auto file = compositor.File("shot.ppm");
    ChildOptions onCompositor;
    onCompositor.Set = compositor.ClientEnvironment();
    RunCommand({"grim", "-t", "ppm", file.string()}, onCompositor);
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte parts the header from the pixels; left unread, it would shift
    // each channel by one byte.
    in.get();
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        throw std::runtime_error("grim wrote no 8-bit PPM");
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes.size() < count * 3) {
        throw std::runtime_error("grim's PPM is cut short");
    }
    Image image{{0, 0, width, height}, std::vector<std::uint32_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        // Through uint8_t first, as char may be signed: 0xFF would otherwise widen to 0xFFFFFFFF
        // and spill over the other channels.
        const auto red = static_cast<std::uint8_t>(bytes[3 * i]);
        const auto green = static_cast<std::uint8_t>(bytes[3 * i + 1]);
        const auto blue = static_cast<std::uint8_t>(bytes[3 * i + 2]);
        image.Pixels[i] = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    }
    return image;
}

}  // namespace e2e
