#pragma once

#include "harness/Xlib.h"

#include <X11/extensions/record.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// What the server handles for every client from now on, within the ranges,
// recorded by the server itself (its RECORD extension): each recorded piece
// goes to take, on a thread of the recording's own, until the recording ends.
class Recording {
public:
    using Take = std::function<void(const XRecordInterceptData& data)>;

    Recording(const std::string& displayName, std::vector<XRecordRange> ranges, Take take);
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording();

private:
    static void Record(XPointer self, XRecordInterceptData* data);

    Display* control_;
    Display* data_;
    XRecordContext context_ = 0;
    Take take_;
    std::mutex mutex_;
    bool started_ = false;
    std::thread reader_;
};

}  // namespace e2e
