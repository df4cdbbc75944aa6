/*
 * Keeps a copy of the requests clients send, chosen by major opcode. Take adds them on the
 * recording's thread, while Requests and WaitFor read the same list under one mutex. IsOwnedBy and
 * LastGcOnRoot then trace a request or resource to its client through the base of that client's
 * IDs.
 */
#include "harness/RequestLog.h"

#include <X11/Xproto.h>

#include <cstring>
#include <stdexcept>

#include "harness/Eventually.h"

namespace e2e {

// Reads four bytes in this machine's order, copied because the offset need not be aligned. A field
// that does not fit gives 0: offset 8 in a request of 8 bytes would need 12.
std::uint32_t LoggedRequest::Field(std::size_t offset) const {
    std::uint32_t value = 0;
    if (offset + sizeof value <= Bytes.size()) {
        std::memcpy(&value, Bytes.data() + offset, sizeof value);
    }
    return value;
}

namespace {

std::vector<XRecordRange> RequestRanges(std::initializer_list<std::uint8_t> opcodes) {
    std::vector<XRecordRange> ranges;
    for (const std::uint8_t opcode : opcodes) {
        // Zeroed, because a first and last of 0 select nothing: each range then asks for its one
        // opcode alone.
        XRecordRange range{};
        // Extensions' major opcodes start at 128 and take a range of their own.
        if (opcode < 128) {
            range.core_requests.first = opcode;
            range.core_requests.last = opcode;
        } else {
            range.ext_requests.ext_major.first = opcode;
            range.ext_requests.ext_major.last = opcode;
            // Takes in every minor opcode, and so all of the extension's requests.
            range.ext_requests.ext_minor.first = 0;
            range.ext_requests.ext_minor.last = 0xFFFF;
        }
        ranges.push_back(range);
    }
    return ranges;
}

}  // namespace

// Take can run before this constructor ends, so mutex_ and requests_ have to be declared ahead of
// recording_.
RequestLog::RequestLog(const std::string& displayName, std::initializer_list<std::uint8_t> opcodes)
    : recording_(std::make_unique<Recording>(displayName, RequestRanges(opcodes),
                                             [this](const XRecordInterceptData& data) { Take(data); })) {}

void RequestLog::Take(const XRecordInterceptData& data) {
    // Leaves out the marks and whatever holds no bytes, so Bytes[0] exists. The length counts
    // units of 4 bytes: 4 units are 16 bytes.
    if (data.category == XRecordFromClient && data.data_len > 0) {
        LoggedRequest request;
        request.ClientBase = data.id_base;
        request.Bytes.assign(data.data, data.data + 4 * static_cast<std::size_t>(data.data_len));
        request.Opcode = request.Bytes[0];
        const std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
}

RequestLog::~RequestLog() = default;

std::vector<LoggedRequest> RequestLog::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

bool RequestLog::WaitFor(const std::function<bool(const LoggedRequest&)>& wanted,
                         std::chrono::milliseconds timeout) const {
    // Lives across the repeated checks, so each request is put to wanted at most once; those
    // logged before the call count too.
    std::size_t seen = 0;
    return Eventually(
        [&] {
            const std::lock_guard lock(mutex_);
            for (; seen < requests_.size(); ++seen) {
                // Runs with the mutex held, so wanted must not call back into this log.
                if (wanted(requests_[seen])) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool IsOwnedBy(XID resource, XID clientBase) {
    // A client's IDs are its base with the bits below the base's lowest one.
    const XID span = clientBase & (~clientBase + 1);
    // Base 0x600000 has a span of 0x200000 and so owns 0x600000 to 0x7FFFFF. Comparing the
    // difference avoids an overflow of base plus span.
    return clientBase != 0 && resource >= clientBase && resource - clientBase < span;
}

XID LastGcOnRoot(const RequestLog& createGcs, Window window, Window root) {
    XID gc = 0;
    // Walks a copy, so the log may grow meanwhile. A later match replaces an earlier one, and 0
    // means there was none.
    for (const LoggedRequest& request : createGcs.Requests()) {
        // CreateGC: the GC's ID at byte 4, the drawable at byte 8.
        if (request.Opcode == X_CreateGC && IsOwnedBy(window, request.ClientBase) && request.Field(8) == root) {
            gc = request.Field(4);
        }
    }
    return gc;
}

}  // namespace e2e
