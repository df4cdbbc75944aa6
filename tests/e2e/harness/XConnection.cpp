#include "harness/XConnection.h"

#include <mutex>
#include <stdexcept>

namespace e2e {
namespace {

std::mutex errorMutex;
std::string pendingError;

int RecordError(Display* display, XErrorEvent* event) {
    if (event->error_code == BadWindow) {
        return 0;
    }
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    const std::lock_guard lock(errorMutex);
    if (pendingError.empty()) {
        pendingError = "X error " + std::to_string(event->error_code) + " (" + text + "), request " +
                       std::to_string(event->request_code);
    }
    return 0;
}

}  // namespace

XConnection::XConnection(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    XSetErrorHandler(RecordError);
}

XConnection::~XConnection() {
    XCloseDisplay(display_);
}

ScreenSize XConnection::Size() const {
    // Asked of the server: RandR may have changed the root since the connection opened.
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display_, Root(), &root, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

void XConnection::Sync() const {
    XSync(display_, False);
    const std::lock_guard lock(errorMutex);
    if (!pendingError.empty()) {
        const std::string error = pendingError;
        pendingError.clear();
        throw std::runtime_error(error);
    }
}

Atom XConnection::Intern(const char* name) const {
    return XInternAtom(display_, name, False);
}

}  // namespace e2e
