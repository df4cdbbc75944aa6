/*
 * Counts the events of one type that the X server delivers, as its RECORD extension reports them.
 * Take adds each report to a tally kept per client, and To sums the tally of the client that owns
 * a resource; both lock the same mutex around the shared map.
 */
#include "harness/DeliveredEvents.h"

#include "harness/RequestLog.h"

namespace e2e {

namespace {

// First and last being equal selects a single type; the zeroed rest of the range asks for nothing
// else.
std::vector<XRecordRange> EventRange(std::uint8_t type) {
    XRecordRange range{};
    range.delivered_events.first = type;
    range.delivered_events.last = type;
    return {range};
}

}  // namespace

DeliveredEvents::DeliveredEvents(const std::string& displayName, std::uint8_t type)
    : recording_(std::make_unique<Recording>(displayName, EventRange(type),
                                             [this](const XRecordInterceptData& data) { Take(data); })) {}

// One report may hold several events: a length of 24 units adds 3.
void DeliveredEvents::Take(const XRecordInterceptData& data) {
    if (data.category == XRecordFromServer && data.data_len > 0) {
        const std::lock_guard lock(mutex_);
        // An event is 32 bytes: eight of RECORD's 4-byte units.
        counts_[data.id_base] += static_cast<long>(data.data_len / 8);
    }
}

DeliveredEvents::~DeliveredEvents() = default;

long DeliveredEvents::To(XID resource) const {
    const std::lock_guard lock(mutex_);
    long count = 0;
    for (const auto& [base, events] : counts_) {
        if (IsOwnedBy(resource, base)) {
            count += events;
        }
    }
    return count;
}

}  // namespace e2e
