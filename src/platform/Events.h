#pragma once

#include "platform/Types.h"

namespace platform {

// An event handler as the platform binds it: an object and one of its member
// functions, called directly, with the event's sender first.
template <class... Args>
class TMethod {
public:
    TMethod() = default;
    template <class Object>
    TMethod(Object& object, void (Object::*handler)(TObject* sender, Args...))
        : object_(&object), handler_(static_cast<Handler>(handler)) {}

    explicit operator bool() const { return object_ != nullptr; }
    void operator()(TObject* sender, Args... args) const { (object_->*handler_)(sender, args...); }

private:
    // Object derives from TObject, so its member is one of the object's as a TObject.
    using Handler = void (TObject::*)(TObject* sender, Args...);

    TObject* object_ = nullptr;
    Handler handler_ = nullptr;
};

using TNotifyEvent = TMethod<>;
using TMouseEvent = TMethod<TMouseButton, TShiftState, int, int>;

}  // namespace platform
