// An event loop for the readers' tests, turned by the test: poll(2) over the
// watched descriptors and the earliest timeout.
#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "backends/mask/EventLoop.h"

class PollLoop : public mask::EventLoop {
public:
    std::unique_ptr<mask::Watch> WatchFd(int fd, Ready ready, std::function<void()> handler) override {
        return std::make_unique<Entry>(*this, Item{fd, ready, {}, std::move(handler)});
    }
    std::unique_ptr<mask::Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        return std::make_unique<Entry>(*this, Item{-1, Ready::Readable, Clock::now() + delay, std::move(handler)});
    }

    // One turn: waits at most the timeout for a descriptor or a time, and
    // calls what is due. A handler may end any watch, its own among them.
    void Turn(std::chrono::milliseconds timeout) {
        std::vector<pollfd> fds;
        std::vector<Item*> watched;
        auto wait = timeout;
        for (Item* item : items_) {
            if (item->Fd >= 0) {
                fds.push_back({item->Fd, static_cast<short>(item->When == Ready::Readable ? POLLIN : POLLOUT), 0});
                watched.push_back(item);
            } else {
                wait = std::min(wait, std::max(std::chrono::milliseconds(0),
                                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   item->Due - Clock::now())));
            }
        }
        poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        std::vector<Item*> due;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                due.push_back(watched[i]);
            }
        }
        for (Item* item : items_) {
            if (item->Fd < 0 && item->Due <= Clock::now()) {
                due.push_back(item);
            }
        }
        for (Item* item : due) {
            // Ended by an earlier handler of this turn.
            if (std::find(items_.begin(), items_.end(), item) == items_.end()) {
                continue;
            }
            if (item->Fd < 0) {
                items_.remove(item);
                std::function<void()> handler = std::move(item->Handler);
                handler();
            } else {
                item->Handler();
            }
        }
    }

    // Turns until the condition holds or the time is up; says which.
    template <typename Condition>
    bool TurnUntil(Condition&& condition, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() >= end) {
                return false;
            }
            Turn(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        int Fd;
        Ready When;
        Clock::time_point Due;
        std::function<void()> Handler;
    };
    struct Entry : mask::Watch {
        Entry(PollLoop& loop, Item item) : Loop(loop), Held(std::move(item)) { Loop.items_.push_back(&Held); }
        ~Entry() override { Loop.items_.remove(&Held); }
        PollLoop& Loop;
        Item Held;
    };
    std::list<Item*> items_;
};
