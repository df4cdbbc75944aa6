/*
 * Runs descriptor watches, one-shot timers and each-turn handlers from one list, whenever the
 * caller turns the loop. The list and the watch handed out share each entry: destroying the watch
 * only marks the entry as ended, and a later Turn drops it. Nothing is locked, so the loop and its
 * watches belong on one thread.
 */
#include "harness/PollLoop.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace e2e {

// Because it shares the entry and only clears a flag, it can be destroyed inside a handler without
// changing the list that Turn may be walking, and even after the loop itself.
class PollLoop::EntryWatch : public mask::Watch {
public:
    explicit EntryWatch(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~EntryWatch() override { entry_->Live = false; }

private:
    std::shared_ptr<Entry> entry_;
};

std::unique_ptr<mask::Watch> PollLoop::WatchFd(int fd, Ready ready, std::function<void()> handler) {
    auto entry = std::make_shared<Entry>();
    entry->Fd = fd;
    entry->On = ready;
    entry->Handler = std::move(handler);
    entries_.push_back(entry);
    return std::make_unique<EntryWatch>(entry);
}

std::unique_ptr<mask::Watch> PollLoop::After(std::chrono::milliseconds delay, std::function<void()> handler) {
    auto entry = std::make_shared<Entry>();
    // Fd stays at -1, which is how Turn tells a timer from a descriptor.
    entry->Due = std::chrono::steady_clock::now() + delay;
    entry->Handler = std::move(handler);
    entries_.push_back(entry);
    return std::make_unique<EntryWatch>(entry);
}

std::unique_ptr<mask::Watch> PollLoop::EachTurn(std::function<void()> handler) {
    auto entry = std::make_shared<Entry>();
    entry->EachTurn = true;
    entry->Handler = std::move(handler);
    entries_.push_back(entry);
    return std::make_unique<EntryWatch>(entry);
}

void PollLoop::Turn(std::chrono::milliseconds timeout) {
    // Gathered before any runs, so an each-turn watch added by a handler waits for the next turn,
    // while a timer or descriptor added there still counts in this one.
    std::vector<std::shared_ptr<Entry>> turning;
    for (const auto& entry : entries_) {
        if (entry->EachTurn) {
            turning.push_back(entry);
        }
    }
    for (const auto& entry : turning) {
        if (entry->Live) {
            const std::function<void()> handler = entry->Handler;
            handler();
        }
    }
    // Swept before the poll, so that a descriptor whose watch has ended, and which may be closed
    // by now, is not polled.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !entry->Live; });
    auto wake = std::chrono::steady_clock::now() + timeout;
    std::vector<pollfd> watched;
    std::vector<std::shared_ptr<Entry>> owners;
    for (const auto& entry : entries_) {
        if (entry->EachTurn) {
            continue;
        }
        if (entry->Fd < 0) {
            // With a timeout of 100 ms and a timer due in 30, the poll waits no more than about
            // 30.
            wake = std::min(wake, entry->Due);
        } else {
            watched.push_back({entry->Fd, static_cast<short>(entry->On == Ready::Readable ? POLLIN : POLLOUT), 0});
            owners.push_back(entry);
        }
    }
    // Rounds down to whole milliseconds, so the poll may end just before a timer is due; that
    // timer then runs in a later turn.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - std::chrono::steady_clock::now());
    // An overdue timer makes the rest negative, which poll would take as waiting for ever.
    poll(watched.data(), watched.size(), static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    // Each handler is taken out before it runs, so that one a handler ends stays intact.
    std::vector<std::shared_ptr<Entry>> ready;
    for (std::size_t i = 0; i < watched.size(); ++i) {
        // Errors and hang-ups are reported unasked and also count, so the handler gets to meet
        // them.
        if (watched[i].revents != 0) {
            ready.push_back(owners[i]);
        }
    }
    const auto now = std::chrono::steady_clock::now();
    for (const auto& entry : entries_) {
        if (entry->Fd < 0 && !entry->EachTurn && entry->Due <= now) {
            ready.push_back(entry);
        }
    }
    for (const auto& entry : ready) {
        if (!entry->Live) {
            continue;
        }
        if (entry->Fd < 0) {
            // A timer fires once; marked before its handler runs, it cannot fire again should the
            // handler turn the loop.
            entry->Live = false;
        }
        const std::function<void()> handler = entry->Handler;
        handler();
    }
}

// Asks done() before the first turn, so a condition that already holds gives true even with no
// time left. Turns are cut to 100 ms so that done() is asked again though nothing wakes the loop.
bool PollLoop::TurnUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        Turn(std::min(left, std::chrono::milliseconds(100)));
    }
    return true;
}

}  // namespace e2e
