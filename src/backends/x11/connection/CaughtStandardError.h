#pragma once

#include <string>

namespace x11 {

// Xlib and XCB write a refusing server's reason straight to stderr, unquoted
// and on lines of its own. While this is alive, whatever is written to stderr
// goes into a pipe instead, to become part of the program's one line.
class CaughtStandardError {
public:
    CaughtStandardError();
    CaughtStandardError(const CaughtStandardError&) = delete;
    CaughtStandardError& operator=(const CaughtStandardError&) = delete;
    ~CaughtStandardError();

    // Where the terminal is reached meanwhile.
    int Terminal() const;

    // Gives stderr back and returns what was written to it, without its
    // closing line break.
    std::string Release();

private:
    int terminal_ = -1;
    int reader_ = -1;
};

}  // namespace x11
