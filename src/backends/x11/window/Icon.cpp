#include "backends/x11/window/Icon.h"

#include <string>

#include "IconImages.h"
#include "backends/x11/Texts.h"
#include "platform/SysUtils.h"

namespace x11 {

std::vector<std::unique_ptr<Fl_RGB_Image>> LoadIcon(std::string_view name) {
    if (name != "streicher") {
        throw platform::Exception(texts::NoIcon(std::string(name)));
    }
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    for (const IconImage& image : StreicherIconImages) {
        // The image refers to the program's own data; it copies nothing.
        images.push_back(std::make_unique<Fl_RGB_Image>(image.Rgba, image.Size, image.Size, 4));
    }
    return images;
}

}  // namespace x11
