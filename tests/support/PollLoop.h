// The event loop the screen's readers and the D-Bus client see, turned by
// hand: a test asks it to wait for what is ready and call its handlers. A
// handler may end any watch, its own too.
#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "backends/loop/EventLoop.h"

class PollLoop : public loop::EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<loop::Watch> WatchFd(int fd, Ready ready, std::function<void()> handler) override {
        auto entry = std::make_shared<Entry>(Entry{fd, ready, {}, std::move(handler)});
        entries_.push_back(entry);
        return std::make_unique<Ended>(entry);
    }

    std::unique_ptr<loop::Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        auto entry = std::make_shared<Entry>(Entry{-1, Ready::Readable, Clock::now() + delay, std::move(handler)});
        entries_.push_back(entry);
        return std::make_unique<Ended>(entry);
    }

    std::unique_ptr<loop::Watch> EachTurn(std::function<void()> handler) override {
        auto entry = std::make_shared<Entry>(Entry{-1, Ready::Readable, {}, std::move(handler), true, true});
        entries_.push_back(entry);
        return std::make_unique<Ended>(entry);
    }

    // Calls the handlers of each turn, then waits at most wait for a
    // descriptor to be ready or a time to come, and calls the handlers of all
    // that are.
    void Turn(std::chrono::milliseconds wait) {
        for (const auto& entry : std::vector<std::shared_ptr<Entry>>(entries_)) {
            if (entry->EachTurn && entry->Live) {
                entry->Handler();
            }
        }
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !entry->Live; });
        const Clock::time_point now = Clock::now();
        Clock::time_point until = now + wait;
        std::vector<pollfd> fds;
        for (const auto& entry : entries_) {
            if (entry->EachTurn) {
                continue;
            }
            if (entry->Fd < 0) {
                until = std::min(until, entry->Due);
            } else {
                fds.push_back({entry->Fd, static_cast<short>(entry->Wants == Ready::Readable ? POLLIN : POLLOUT), 0});
            }
        }
        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration{}));
        poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
        const std::vector<std::shared_ptr<Entry>> turn = entries_;
        std::size_t polled = 0;
        const Clock::time_point after = Clock::now();
        for (const auto& entry : turn) {
            if (entry->EachTurn) {
                continue;
            }
            bool ready = false;
            if (entry->Fd < 0) {
                ready = entry->Due <= after;
            } else {
                ready = (fds[polled++].revents & (POLLIN | POLLOUT | POLLHUP | POLLERR)) != 0;
            }
            if (ready && entry->Live) {
                if (entry->Fd < 0) {
                    entry->Live = false;
                }
                entry->Handler();
            }
        }
    }

    // Turns until done() holds or limit has passed, each turn waiting at most
    // step (for a done() that no watch of the loop wakes); returns done().
    bool TurnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                   std::chrono::milliseconds step = std::chrono::milliseconds::max()) {
        const Clock::time_point end = Clock::now() + limit;
        while (!done() && Clock::now() < end) {
            Turn(std::min(step, std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now())));
        }
        return done();
    }

    // The watches and timeouts still live.
    std::size_t Live() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [](const auto& entry) { return entry->Live; }));
    }

private:
    struct Entry {
        int Fd;
        Ready Wants;
        Clock::time_point Due;
        std::function<void()> Handler;
        bool Live = true;
        bool EachTurn = false;
    };
    class Ended : public loop::Watch {
    public:
        explicit Ended(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        ~Ended() override { entry_->Live = false; }

    private:
        std::shared_ptr<Entry> entry_;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
};
