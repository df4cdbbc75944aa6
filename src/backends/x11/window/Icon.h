#pragma once

#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string_view>
#include <vector>

namespace x11 {

// The icon resource a form names: one image with its transparency for each
// size the window offers, so that the desktop scales none of them. Throws
// platform::Exception for a name the program does not hold.
std::vector<std::unique_ptr<Fl_RGB_Image>> LoadIcon(std::string_view name);

}  // namespace x11
