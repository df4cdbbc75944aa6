/*
 * Makes the one built-in pixmap into an image the caller owns; the pixels are converted into it,
 * so the local pixmap may go.
 */
#include "backends/x11/Icon.h"

#include <FL/Fl_Pixmap.H>

#include <string>

#include "platform/SysUtils.h"
#include "streicher.xpm"

namespace x11 {

std::unique_ptr<Fl_RGB_Image> LoadIcon(std::string_view name) {
    if (name != "streicher") {
        throw platform::Exception("no icon resource named \"" + std::string(name) + "\"");
    }
    const Fl_Pixmap pixmap(streicher_xpm);
    return std::make_unique<Fl_RGB_Image>(&pixmap);
}

}  // namespace x11
