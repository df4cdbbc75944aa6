// A reader's end: the first reason it can read no more is told to its
// owner once, from a turn of the loop of its own, so that the owner never
// hears of it from within its own request, nor while the connection, bus or
// stream that reported it is still at work around the call.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backends/loop/EventLoop.h"

namespace overlay {

class FailOnce {
public:
    FailOnce(loop::EventLoop& loop, std::function<void(const std::string& reason)> tell);
    FailOnce(const FailOnce&) = delete;
    FailOnce& operator=(const FailOnce&) = delete;

    // Whether this is the first failure: only its reason is told.
    bool Fail(std::string reason);
    bool Failed() const { return failed_; }

private:
    loop::EventLoop& loop_;
    std::function<void(const std::string&)> tell_;
    bool failed_ = false;
    std::unique_ptr<loop::Watch> telling_;
};

}  // namespace overlay
