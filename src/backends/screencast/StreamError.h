// What makes a screen cast stream useless to the program, in the words a
// user reads in the box.
#pragma once

#include <stdexcept>

namespace screencast {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace screencast
