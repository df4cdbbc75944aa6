#include "harness/DeliveredEvents.h"

#include <stdexcept>

#include "harness/Eventually.h"
#include "harness/RequestLog.h"

namespace e2e {

DeliveredEvents::DeliveredEvents(const std::string& displayName, std::uint8_t type)
    : control_(XOpenDisplay(displayName.c_str())), data_(XOpenDisplay(displayName.c_str())) {
    int major = 0;
    int minor = 0;
    if (control_ == nullptr || data_ == nullptr || !XRecordQueryVersion(control_, &major, &minor)) {
        throw std::runtime_error("no RECORD extension on " + displayName);
    }
    XRecordRange* range = XRecordAllocRange();
    range->delivered_events.first = type;
    range->delivered_events.last = type;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    if (context_ == 0) {
        throw std::runtime_error("cannot create a RECORD context");
    }
    XSync(control_, False);
    reader_ = std::thread([this] { XRecordEnableContext(data_, context_, Record, reinterpret_cast<XPointer>(this)); });
    const bool started = Eventually(
        [this] {
            const std::lock_guard lock(mutex_);
            return started_;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(2));
    if (!started) {
        throw std::runtime_error("RECORD did not start");
    }
}

DeliveredEvents::~DeliveredEvents() {
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    reader_.join();
    XRecordFreeContext(control_, context_);
    XCloseDisplay(data_);
    XCloseDisplay(control_);
}

void DeliveredEvents::Record(XPointer self, XRecordInterceptData* data) {
    auto& log = *reinterpret_cast<DeliveredEvents*>(self);
    {
        const std::lock_guard lock(log.mutex_);
        if (data->category == XRecordStartOfData) {
            log.started_ = true;
        } else if (data->category == XRecordFromServer && data->data_len > 0) {
            // An event is 32 bytes: eight of RECORD's 4-byte units.
            log.counts_[data->id_base] += static_cast<long>(data->data_len / 8);
        }
    }
    XRecordFreeData(data);
}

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
