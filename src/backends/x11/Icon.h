#pragma once

#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string_view>

namespace x11 {

// The icon resource a form names, as an image with its transparency. Throws
// platform::Exception for a name the program does not hold.
std::unique_ptr<Fl_RGB_Image> LoadIcon(std::string_view name);

}  // namespace x11
