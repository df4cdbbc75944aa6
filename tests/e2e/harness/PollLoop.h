// An event loop for the screen's readers that a test turns by hand.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "backends/mask/EventLoop.h"

namespace e2e {

class PollLoop : public mask::EventLoop {
public:
    std::unique_ptr<mask::Watch> WatchFd(int fd, Ready ready, std::function<void()> handler) override;
    std::unique_ptr<mask::Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) override;
    std::unique_ptr<mask::Watch> EachTurn(std::function<void()> handler) override;

    // One turn: waits up to timeout for a watched descriptor or a due time,
    // then calls the handlers of what is ready. A handler may end any watch.
    void Turn(std::chrono::milliseconds timeout);
    // Turns until done() holds or the time is up; whether it holds.
    bool TurnUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Entry {
        bool Live = true;
        bool EachTurn = false;
        int Fd = -1;
        Ready On = Ready::Readable;
        std::chrono::steady_clock::time_point Due{};
        std::function<void()> Handler;
    };
    class EntryWatch;
    std::list<std::shared_ptr<Entry>> entries_;
};

}  // namespace e2e
