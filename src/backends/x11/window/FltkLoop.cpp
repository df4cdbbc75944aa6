/*
 * Puts FLTK's descriptor, timeout and check callbacks behind the loop::EventLoop interface. Loop
 * makes a watch object for each request; its constructor registers with FLTK and its destructor
 * unregisters, so the caller's unique_ptr decides how long the handler can be called. All three
 * kinds reach their handler through Call.
 */
#include "backends/x11/window/FltkLoop.h"

#include <FL/Fl.H>

#include <memory>
#include <utility>

namespace x11 {
namespace {

// The handler lives apart from its watch, so that a handler that ends the
// watch does not destroy itself while it runs.
using Handler = std::shared_ptr<std::function<void()>>;

void Call(void* handler) {
    // The copied pointer keeps the function alive even if running it destroys the watch and the
    // Handler this argument points to.
    const Handler keep = *static_cast<Handler*>(handler);
    (*keep)();
}

class FdWatch : public loop::Watch {
public:
    FdWatch(int fd, int events, std::function<void()> handler)
        : fd_(fd), events_(events), handler_(std::make_shared<std::function<void()>>(std::move(handler))) {
        // FLTK keeps the address of handler_, so the watch must stay where it was built until its
        // destructor runs.
        Fl::add_fd(fd_, events_, [](int, void* handler) { Call(handler); }, &handler_);
    }
    // Removes this direction only: a watch for writing on the same descriptor outlives one for
    // reading.
    ~FdWatch() override { Fl::remove_fd(fd_, events_); }

private:
    int fd_;
    int events_;
    Handler handler_;
};

class Timeout : public loop::Watch {
public:
    Timeout(std::chrono::milliseconds delay, std::function<void()> handler)
        : handler_(std::make_shared<std::function<void()>>(std::move(handler))) {
        // FLTK counts in seconds, so 250 ms become 0.25. The timeout fires once, as nothing
        // repeats it.
        Fl::add_timeout(static_cast<double>(delay.count()) / 1000.0, Expired, this);
    }
    ~Timeout() override { Fl::remove_timeout(Expired, this); }

private:
    static void Expired(void* self) { Call(&static_cast<Timeout*>(self)->handler_); }

    Handler handler_;
};

class Check : public loop::Watch {
public:
    explicit Check(std::function<void()> handler)
        : handler_(std::make_shared<std::function<void()>>(std::move(handler))) {
        Fl::add_check(Turned, this);
    }
    ~Check() override { Fl::remove_check(Turned, this); }

private:
    static void Turned(void* self) { Call(&static_cast<Check*>(self)->handler_); }

    Handler handler_;
};

class Loop : public loop::EventLoop {
public:
    std::unique_ptr<loop::Watch> WatchFd(int fd, Ready ready, std::function<void()> handler) override {
        return std::make_unique<FdWatch>(fd, ready == Ready::Readable ? FL_READ : FL_WRITE, std::move(handler));
    }
    std::unique_ptr<loop::Watch> After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        return std::make_unique<Timeout>(delay, std::move(handler));
    }
    std::unique_ptr<loop::Watch> EachTurn(std::function<void()> handler) override {
        return std::make_unique<Check>(std::move(handler));
    }
};

}  // namespace

loop::EventLoop& FltkLoop() {
    static Loop loop;
    return loop;
}

}  // namespace x11
