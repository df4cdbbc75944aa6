#pragma once

#include "harness/Xlib.h"

#include <X11/extensions/record.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

// How many events of one type (an extension's too) the server delivers to
// each client from now on, recorded by the server (its RECORD extension):
// what a program is told, seen from outside it.
class DeliveredEvents {
public:
    DeliveredEvents(const std::string& displayName, std::uint8_t type);
    DeliveredEvents(const DeliveredEvents&) = delete;
    DeliveredEvents& operator=(const DeliveredEvents&) = delete;
    ~DeliveredEvents();

    // To the client that owns resource, so far.
    long To(XID resource) const;

private:
    static void Record(XPointer self, XRecordInterceptData* data);

    Display* control_;
    Display* data_;
    XRecordContext context_ = 0;
    mutable std::mutex mutex_;
    // By the clients' resource ID bases.
    std::map<XID, long> counts_;
    bool started_ = false;
    std::thread reader_;
};

}  // namespace e2e
