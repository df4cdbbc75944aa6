/*
 * Connects to a PipeWire node, settles a format with it and keeps its newest usable frame for the
 * owner. The event loop calls Turn when PipeWire's descriptor is readable; Turn runs the
 * callbacks, which store frames or call Fail, and then tells the owner of a new frame. Failures
 * from the constructor, the callbacks, NodeFormats and Turn meet in Fail, which keeps the first
 * reason and reports it from the event loop. held_ is a buffer borrowed from PipeWire, which goes
 * back when a newer one replaces it.
 */
#include "backends/screencast/PipeWireStream.h"

#include <spa/buffer/buffer.h>
#include <spa/param/param.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast {
namespace {

void InitPipeWireOnce() {
    // One pw_init serves the whole process, however many streams are made and on whichever thread.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

std::string ErrorText(int code) {
    // PipeWire returns errors as negative errno values while errno itself is positive; -32 and 32
    // give the same text.
    return std::strerror(code < 0 ? -code : code);
}

}  // namespace

void PipeWireStream::LoopDeleter::operator()(pw_loop* loop) const {
    // Connect enters the loop straight after making it, so a loop held here has been entered and
    // must be left first.
    pw_loop_leave(loop);
    pw_loop_destroy(loop);
}

PipeWireStream::PipeWireStream(loop::EventLoop& loop, std::uint32_t node, StreamHandlers handlers, int pipeWireFd)
    : loop_(loop), handlers_(std::move(handlers)) {
    InitPipeWireOnce();
    try {
        Connect(node, pipeWireFd);
    } catch (const StreamError& error) {
        Fail(error.what());
    }
}

PipeWireStream::~PipeWireStream() {
    // The order matters. The watch goes first, so PipeWire's loop is not turned again; the
    // stream's hook goes before the stream, whose destruction would otherwise report a state
    // change to this object. Then each object goes before the one it was made from: stream, core,
    // context, loop.
    watch_.reset();
    if (held_ != nullptr && stream_) {
        pw_stream_queue_buffer(stream_.get(), held_);
    }
    if (stream_) {
        spa_hook_remove(&streamListener_);
    }
    stream_.reset();
    nodeFormats_.reset();
    if (core_) {
        spa_hook_remove(&coreListener_);
    }
    core_.reset();
    context_.reset();
    pwLoop_.reset();
}

void PipeWireStream::Connect(std::uint32_t node, int pipeWireFd) {
    pwLoop_.reset(pw_loop_new(nullptr));
    if (!pwLoop_) {
        throw StreamError(texts::NoSetUp(ErrorText(errno)));
    }
    pw_loop_enter(pwLoop_.get());
    context_.reset(pw_context_new(pwLoop_.get(), nullptr, 0));
    if (!context_) {
        throw StreamError(texts::NoSetUp(ErrorText(errno)));
    }
    core_.reset(pipeWireFd >= 0 ? pw_context_connect_fd(context_.get(), pipeWireFd, nullptr, 0)
                                : pw_context_connect(context_.get(), nullptr, 0));
    if (!core_) {
        throw StreamError(texts::NoConnection(ErrorText(errno)));
    }
    pw_core_add_listener(core_.get(), &coreListener_, &CoreEvents, this);
    nodeFormats_ = std::make_unique<NodeFormats>(core_.get(), node, [this](const std::string& reason) { Fail(reason); });

    stream_.reset(pw_stream_new(core_.get(), "Streicher",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", nullptr)));
    if (!stream_) {
        throw StreamError(texts::NoVideoStream(ErrorText(errno)));
    }
    pw_stream_add_listener(stream_.get(), &streamListener_, &StreamEvents, this);

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, space.data(), space.size());
    const spa_pod* params[] = {OfferFormats(builder)};
    // Without DONT_RECONNECT the session manager would link the stream to
    // another video source once the node has gone.
    const int connected = pw_stream_connect(
        stream_.get(), PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                     PW_STREAM_FLAG_DONT_RECONNECT),
        params, 1);
    if (connected < 0) {
        throw StreamError(texts::NotConnected(ErrorText(connected)));
    }
    // Set up last: a Connect that throws earlier leaves no watch, so a half-built stream is never
    // turned.
    watch_ = loop_.WatchFd(pw_loop_get_fd(pwLoop_.get()), loop::EventLoop::Ready::Readable, [this] { Turn(); });
}

void PipeWireStream::Fail(std::string reason) {
    if (failed_) {
        return;
    }
    failed_ = std::move(reason);
    // Told from the loop, never from the constructor or within PipeWire's
    // own callbacks, whose objects the owner may then destroy.
    failure_ = loop_.After(std::chrono::milliseconds(0), [this] {
        // The watch is dropped here and not in Fail itself, which may be running inside the
        // watch's own callback. The handler comes last, as the owner may destroy this object in
        // it.
        watch_.reset();
        if (!told_) {
            told_ = true;
            handlers_.Failed(*failed_);
        }
    });
}

void PipeWireStream::Turn() {
    // A timeout of 0 handles what is ready and returns at once; an interruption by a signal
    // (-EINTR) is no failure.
    const int turned = pw_loop_iterate(pwLoop_.get(), 0);
    if (turned < 0 && turned != -EINTR) {
        Fail(texts::StoppedListening(ErrorText(turned)));
    }
    if (failed_) {
        return;
    }
    // Several frames in one turn make one call: three usable buffers raise frames_ by 3 and call
    // FrameArrived once.
    if (fresh_) {
        fresh_ = false;
        handlers_.FrameArrived();
    }
}

void PipeWireStream::CoreError(void* self, std::uint32_t id, int, int res, const char* message) {
    auto* stream = static_cast<PipeWireStream*>(self);
    // The core's own errors end the connection; others name an object.
    if (id == PW_ID_CORE || res == -EPIPE) {
        stream->Fail(texts::ConnectionEnded(message != nullptr ? message : ErrorText(res)));
    }
}

void PipeWireStream::StreamStateChanged(void* self, pw_stream_state, pw_stream_state state, const char* error) {
    auto* stream = static_cast<PipeWireStream*>(self);
    switch (state) {
    case PW_STREAM_STATE_ERROR:
        stream->Fail(texts::StreamBroke(error != nullptr ? error : "?"));
        break;
    case PW_STREAM_STATE_UNCONNECTED:
        stream->Fail(texts::StreamOver);
        break;
    case PW_STREAM_STATE_STREAMING:
        stream->streaming_ = true;
        break;
    default:
        break;
    }
}

void PipeWireStream::StreamParamChanged(void* self, std::uint32_t id, const spa_pod* param) {
    auto* stream = static_cast<PipeWireStream*>(self);
    // A null format is the stream's own reset, before it settles again.
    if (id != SPA_PARAM_Format || param == nullptr || stream->failed_) {
        return;
    }
    // The exception has to end here, as it must not unwind through PipeWire's C code.
    try {
        stream->format_ = ParseFrameFormat(param);
    } catch (const StreamError& error) {
        stream->Fail(error.what());
        return;
    }
    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, space.data(), space.size());
    const spa_pod* params[] = {AskBuffers(builder, *stream->format_)};
    pw_stream_update_params(stream->stream_.get(), params, 1);
}

bool PipeWireStream::Usable(const pw_buffer* buffer) const {
    const spa_buffer* buf = buffer->buffer;
    if (!format_ || buf->n_datas < 1) {
        return false;
    }
    const spa_data& data = buf->datas[0];
    // A compositor sends empty or marked buffers when only the pointer moved.
    if (data.data == nullptr || data.chunk == nullptr || data.chunk->size == 0 ||
        (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0) {
        return false;
    }
    // A stride of zero or less is taken as tightly packed rows: 1920 pixels give 7680 bytes.
    const auto stride = static_cast<std::size_t>(data.chunk->stride > 0 ? data.chunk->stride : format_->Width * 4);
    // The last row needs only its pixels, not its padding: 1920 × 1080 at a stride of 8192 needs
    // 8192 × 1079 + 7680 = 8846848 bytes.
    const std::size_t needed = stride * static_cast<std::size_t>(format_->Height - 1) +
                               static_cast<std::size_t>(format_->Width) * 4;
    // The offset is compared with maxsize first, since the unsigned subtraction after it would
    // otherwise wrap round to a huge number.
    return stride >= static_cast<std::size_t>(format_->Width) * 4 && data.chunk->offset <= data.maxsize &&
           needed <= data.maxsize - data.chunk->offset;
}

void PipeWireStream::StreamProcess(void* self) {
    auto* stream = static_cast<PipeWireStream*>(self);
    // Only the newest buffer counts; the others go straight back.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream->stream_.get())) {
        const spa_data& data = buffer->buffer->datas[0];
        if (buffer->buffer->n_datas >= 1 && data.type != SPA_DATA_MemFd && data.type != SPA_DATA_MemPtr) {
            pw_stream_queue_buffer(stream->stream_.get(), buffer);
            stream->Fail(texts::NotInSharedMemory);
            return;
        }
        if (!stream->Usable(buffer)) {
            pw_stream_queue_buffer(stream->stream_.get(), buffer);
            continue;
        }
        // The older frame goes back only now that a newer usable one is in hand, so at most one
        // buffer is withheld from PipeWire and an unusable one leaves the picture standing.
        if (stream->held_ != nullptr) {
            pw_stream_queue_buffer(stream->stream_.get(), stream->held_);
        }
        stream->held_ = buffer;
        ++stream->frames_;
        stream->fresh_ = true;
    }
}

// The stream frees its buffers when it ends or settles anew: the one kept
// goes with them.
void PipeWireStream::StreamRemoveBuffer(void* self, pw_buffer* buffer) {
    auto* stream = static_cast<PipeWireStream*>(self);
    if (stream->held_ == buffer) {
        // Latest is empty from here until the next usable buffer.
        stream->held_ = nullptr;
    }
}

std::optional<Frame> PipeWireStream::Latest() const {
    if (held_ == nullptr || failed_) {
        return std::nullopt;
    }
    const spa_data& data = held_->buffer->datas[0];
    // The same stride rule as in Usable, so that a reader walks the rows as they were measured
    // there.
    const auto stride = static_cast<std::size_t>(data.chunk->stride > 0 ? data.chunk->stride : format_->Width * 4);
    return Frame{static_cast<const std::byte*>(data.data) + data.chunk->offset, format_->Width, format_->Height, stride};
}

}  // namespace screencast
