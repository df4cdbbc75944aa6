#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace e2e {

// A relay of the test's own between X clients and a server, as a slow link
// would be: it takes a display number of its own, passes every connection on
// to the server's socket, and holds what either side sends for the delay
// before handing it on, so that a round trip takes twice the delay.
class SlowLink {
public:
    explicit SlowLink(const std::string& serverDisplay);
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;
    ~SlowLink();

    // ":N", for the clients that are to go through the link.
    const std::string& DisplayName() const { return displayName_; }
    // Holds what either side sends from now on for this long; none at first.
    void SetDelay(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }

private:
    void Relay();

    int number_ = -1;
    std::string displayName_;
    std::string serverSocket_;
    int listening_ = -1;
    int abstract_ = -1;
    int wake_ = -1;
    std::atomic<long long> delayMs_{0};
    std::thread relay_;
};

}  // namespace e2e
