// One video stream of a PipeWire node (a screen cast), received in shared
// memory. Its PipeWire loop runs in the program's event loop: the loop's file
// descriptor is watched there and turned without waiting, so no thread of the
// program waits for PipeWire. The latest frame is kept, mapped, until a newer
// one has come.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/loop/EventLoop.h"
#include "backends/screencast/FrameCopy.h"
#include "backends/screencast/FrameFormat.h"
#include "backends/screencast/NodeFormats.h"

namespace screencast {

struct StreamHandlers {
    // A frame newer than the one before has come.
    std::function<void()> FrameArrived;
    // The stream ended or cannot run: the reason in one line. Told once,
    // after which the stream stays quiet. The owner may destroy the stream
    // from either event.
    std::function<void(const std::string& reason)> Failed;
};

class PipeWireStream {
public:
    // Connects to the PipeWire of the session, or through pipeWireFd (taken
    // over) when it is not -1, and to the node. Never waits: a failure
    // arrives through the handlers, from the loop.
    PipeWireStream(loop::EventLoop& loop, std::uint32_t node, StreamHandlers handlers, int pipeWireFd = -1);
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;
    ~PipeWireStream();

    // The latest frame, valid until the next event; empty before the first.
    std::optional<Frame> Latest() const;
    // How many frames have come.
    std::uint64_t Frames() const { return frames_; }

private:
    struct LoopDeleter {
        void operator()(pw_loop* loop) const;
    };
    struct ContextDeleter {
        void operator()(pw_context* context) const { pw_context_destroy(context); }
    };
    struct CoreDeleter {
        void operator()(pw_core* core) const { pw_core_disconnect(core); }
    };
    struct StreamDeleter {
        void operator()(pw_stream* stream) const { pw_stream_destroy(stream); }
    };

    static void CoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
    static void StreamStateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void StreamParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void StreamProcess(void* self);
    static void StreamRemoveBuffer(void* self, pw_buffer* buffer);
    static constexpr pw_core_events CoreEvents = [] {
        pw_core_events table{};
        table.version = PW_VERSION_CORE_EVENTS;
        table.error = CoreError;
        return table;
    }();
    static constexpr pw_stream_events StreamEvents = [] {
        pw_stream_events table{};
        table.version = PW_VERSION_STREAM_EVENTS;
        table.state_changed = StreamStateChanged;
        table.param_changed = StreamParamChanged;
        table.remove_buffer = StreamRemoveBuffer;
        table.process = StreamProcess;
        return table;
    }();

    void Connect(std::uint32_t node, int pipeWireFd);
    void Fail(std::string reason);
    // Turns PipeWire's loop, then tells the owner what came of it, last.
    void Turn();
    bool Usable(const pw_buffer* buffer) const;

    loop::EventLoop& loop_;
    StreamHandlers handlers_;
    std::unique_ptr<pw_loop, LoopDeleter> pwLoop_;
    std::unique_ptr<pw_context, ContextDeleter> context_;
    std::unique_ptr<pw_core, CoreDeleter> core_;
    spa_hook coreListener_{};
    std::unique_ptr<NodeFormats> nodeFormats_;
    std::unique_ptr<pw_stream, StreamDeleter> stream_;
    spa_hook streamListener_{};
    std::unique_ptr<loop::Watch> watch_;
    std::unique_ptr<loop::Watch> failure_;

    std::optional<FrameFormat> format_;
    bool streaming_ = false;
    pw_buffer* held_ = nullptr;
    std::uint64_t frames_ = 0;
    bool fresh_ = false;
    std::optional<std::string> failed_;
    bool told_ = false;
};

}  // namespace screencast
