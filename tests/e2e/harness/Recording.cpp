/*
 * Records the server's traffic over two connections: enabling a context keeps the data connection
 * busy until the context is disabled, so that order must come over the control connection. The
 * constructor returns once the reader thread has seen the start of the data.
 */
#include "harness/Recording.h"

#include <stdexcept>

#include "harness/Eventually.h"

namespace e2e {

Recording::Recording(const std::string& displayName, std::vector<XRecordRange> ranges, Take take)
    : control_(XOpenDisplay(displayName.c_str())), data_(XOpenDisplay(displayName.c_str())), take_(std::move(take)) {
    int major = 0;
    int minor = 0;
    if (control_ == nullptr || data_ == nullptr || !XRecordQueryVersion(control_, &major, &minor)) {
        throw std::runtime_error("no RECORD extension on " + displayName);
    }
    std::vector<XRecordRange*> named;
    for (XRecordRange& range : ranges) {
        named.push_back(&range);
    }
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, named.data(), static_cast<int>(named.size()));
    if (context_ == 0) {
        throw std::runtime_error("cannot create a RECORD context");
    }
    // The context is used from the other connection, so the server must have handled its creation
    // first.
    XSync(control_, False);
    reader_ = std::thread([this] { XRecordEnableContext(data_, context_, Record, reinterpret_cast<XPointer>(this)); });
    // Recording has begun once the server has sent the context's start.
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

Recording::~Recording() {
    // Disabling makes the reader's blocked call return, and the sync sends it out at once; without
    // them the join would never end. The data connection is closed only when its thread is done.
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    reader_.join();
    XRecordFreeContext(control_, context_);
    XCloseDisplay(data_);
    XCloseDisplay(control_);
}

// Runs on the reader thread. Only the start mark is held back, so take_ also gets the end mark and
// has to look at the category.
void Recording::Record(XPointer self, XRecordInterceptData* data) {
    auto& recording = *reinterpret_cast<Recording*>(self);
    if (data->category == XRecordStartOfData) {
        const std::lock_guard lock(recording.mutex_);
        recording.started_ = true;
    } else {
        recording.take_(*data);
    }
    // The piece is gone after this, so take_ must copy what it wants to keep.
    XRecordFreeData(data);
}

}  // namespace e2e
