#pragma once

#include "harness/Xlib.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <memory>

#include "harness/Recording.h"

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
    void Take(const XRecordInterceptData& data);

    mutable std::mutex mutex_;
    // By the clients' resource ID bases.
    std::map<XID, long> counts_;
    // Last, so that it ends before what it records into.
    std::unique_ptr<Recording> recording_;
};

}  // namespace e2e
