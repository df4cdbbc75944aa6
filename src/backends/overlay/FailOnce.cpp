#include "backends/overlay/FailOnce.h"

#include <chrono>
#include <utility>

namespace overlay {

FailOnce::FailOnce(loop::EventLoop& loop, std::function<void(const std::string& reason)> tell)
    : loop_(loop), tell_(std::move(tell)) {}

bool FailOnce::Fail(std::string reason) {
    if (failed_) {
        return false;
    }
    failed_ = true;
    // The owner may end the reader, and with it this, from within tell_.
    telling_ = loop_.After(std::chrono::milliseconds(0), [this, reason = std::move(reason)] { tell_(reason); });
    return true;
}

}  // namespace overlay
