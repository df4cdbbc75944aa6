#pragma once

#include "harness/Xlib.h"

#include <string>

#include "harness/Geometry.h"

namespace e2e {

// The test's own connection to the X server. Windows may vanish while the
// test looks at them, so errors about gone windows are expected; any other X
// error is kept and raised by Sync().
class XConnection {
public:
    explicit XConnection(const std::string& displayName);
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection();

    Display* Get() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }
    ScreenSize Size() const;
    // Waits until the server has handled every request; throws the first X
    // error that came back since the last call.
    void Sync() const;
    Atom Intern(const char* name) const;

private:
    Display* display_;
    // The first of RandR's events, or -1 where the server has no RandR.
    int randrEvents_ = -1;
};

}  // namespace e2e
