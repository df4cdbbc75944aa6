#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace x11 {

// The one owner of the root window's event selection and of the X events
// FLTK hands the program before its widgets. Each part of the program that
// wants them subscribes; a subscription that goes takes away its own handler
// and the root's events it alone asked for, and nobody else's, in whatever
// order the subscriptions come and go.
class RootEvents {
public:
    using Handler = std::function<void(const XEvent& event)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class RootEvents;
        Subscription(RootEvents* owner, std::uint64_t id) : owner_(owner), id_(id) {}

        RootEvents* owner_ = nullptr;
        std::uint64_t id_ = 0;
    };

    // The owner for the program's connection.
    static RootEvents& Of(Display* display);

    // From now on every X event goes to handler as well, and the root sends
    // the events of rootMask too. Throws EOSError where the server refuses
    // the selection.
    [[nodiscard]] Subscription Subscribe(long rootMask, Handler handler);

private:
    struct Subscriber {
        long RootMask = 0;
        std::shared_ptr<const Handler> Handle;
    };

    explicit RootEvents(Display* display);
    void Unsubscribe(std::uint64_t id);
    void SelectOnRoot();
    static int Dispatch(void* event, void* self);

    Display* display_;
    Window root_;
    // What the root sent the program before anything subscribed.
    long before_ = 0;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, Subscriber> subscribers_;
};

}  // namespace x11
