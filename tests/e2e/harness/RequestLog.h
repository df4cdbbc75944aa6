#pragma once

#include "harness/Xlib.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "harness/Recording.h"

namespace e2e {

// One core request as the server received it.
struct LoggedRequest {
    XID ClientBase = 0;  // the resource ID base of the client that sent it
    std::uint8_t Opcode = 0;
    std::vector<std::uint8_t> Bytes;

    // The 32-bit field at the byte offset, in this machine's byte order, as
    // the clients on it send them.
    std::uint32_t Field(std::size_t offset) const;
};

// The requests of the given opcodes (an extension's major opcode stands for
// all its requests) that every client sends from now on, recorded by the
// server (its RECORD extension) in the order it handles them: what a program
// asks of the server, seen from outside it.
class RequestLog {
public:
    RequestLog(const std::string& displayName, std::initializer_list<std::uint8_t> opcodes);
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    // Everything recorded so far.
    std::vector<LoggedRequest> Requests() const;
    // Waits until a recorded request satisfies the predicate; false on timeout.
    bool WaitFor(const std::function<bool(const LoggedRequest&)>& wanted, std::chrono::milliseconds timeout) const;

private:
    void Take(const XRecordInterceptData& data);

    mutable std::mutex mutex_;
    std::vector<LoggedRequest> requests_;
    // Last, so that it ends before what it records into.
    std::unique_ptr<Recording> recording_;
};

// Whether the resource belongs to the client with that ID base.
bool IsOwnedBy(XID resource, XID clientBase);

// The last GC on root that a log of CreateGC saw the client owning window
// create; 0 where there was none.
XID LastGcOnRoot(const RequestLog& createGcs, Window window, Window root);

}  // namespace e2e
