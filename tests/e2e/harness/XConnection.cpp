#include "harness/XConnection.h"

#include <X11/extensions/Xrandr.h>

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
    int errors = 0;
    if (XRRQueryExtension(display_, &randrEvents_, &errors)) {
        XRRSelectInput(display_, Root(), RRScreenChangeNotifyMask);
    } else {
        randrEvents_ = -1;
    }
}

XConnection::~XConnection() {
    XCloseDisplay(display_);
}

ScreenSize XConnection::Size() const {
    // RandR may have changed the root since the connection opened: its notes
    // of the change, on the connection by the time the changer has its
    // answer, bring Xlib's own record up to date. Asking the server instead
    // would cost every shot a second round trip, which halves the shots a
    // test takes of a server that is kept busy.
    XEvent event;
    while (randrEvents_ >= 0 && XCheckTypedEvent(display_, randrEvents_ + RRScreenChangeNotify, &event)) {
        XRRUpdateConfiguration(&event);
    }
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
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
