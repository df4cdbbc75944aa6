/*
 * Offers one fixed video format as a PipeWire output stream and fills its frames with a single
 * pixel value. PipeWire's loop runs on a thread of its own, and the static callbacks get the
 * object back through their self pointer. Once a format is agreed, ParamChanged asks for buffers;
 * while the stream runs, Tick starts a cycle and Process fills one buffer. node_ carries the
 * stream's number from that thread to whoever calls Node.
 */
#include "harness/VideoSource.h"

#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <array>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "harness/Eventually.h"

namespace e2e {
namespace {

constexpr int BytesPerPixel = 4;

}  // namespace

VideoSource::VideoSource(const VideoOffer& offer) : offer_(offer) {
    pw_init(nullptr, nullptr);
    // Static because PipeWire keeps a pointer to the table for as long as the listener is
    // attached, well after the constructor has returned.
    static constexpr pw_stream_events events = [] {
        pw_stream_events table{};
        table.version = PW_VERSION_STREAM_EVENTS;
        table.state_changed = StateChanged;
        table.param_changed = ParamChanged;
        table.process = Process;
        return table;
    }();

    loop_ = pw_thread_loop_new("video-source", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (loop_ == nullptr || context_ == nullptr || pw_thread_loop_start(loop_) < 0) {
        throw std::runtime_error("cannot set PipeWire up");
    }
    // The loop's thread is running from here on, so the objects are made under its lock and no
    // callback sees them half set up.
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_ == nullptr) {
        pw_thread_loop_unlock(loop_);
        throw std::runtime_error("cannot connect to PipeWire");
    }
    stream_ = pw_stream_new(core_, "test video source",
                            pw_properties_new(PW_KEY_MEDIA_CLASS, "Stream/Output/Video", PW_KEY_MEDIA_TYPE, "Video",
                                              nullptr));
    pw_stream_add_listener(stream_, &listener_, &events, this);

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, space.data(), space.size());
    const spa_rectangle size{static_cast<std::uint32_t>(offer_.Size.Width),
                             static_cast<std::uint32_t>(offer_.Size.Height)};
    // Each property is a single value, not a choice, so a consumer takes exactly this format, size
    // and rate or gets no stream.
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(offer_.Format),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&offer_.Rate)))};
    // As a driver the stream starts its own cycles, which is why Tick has to trigger them. Mapped
    // buffers give Process a pointer it can write through.
    const int connected = pw_stream_connect(
        stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    timer_ = pw_loop_add_timer(pw_thread_loop_get_loop(loop_), Tick, this);
    // 50,000,000 ns is 50 ms, for the first tick and the later ones: 20 ticks a second, whatever
    // rate was offered.
    timespec every{0, 50000000};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &every, &every, false);
    pw_thread_loop_unlock(loop_);
    // Looked at only after the unlock, so that the exception does not leave the loop locked.
    if (connected < 0) {
        throw std::runtime_error("the video source does not connect");
    }
}

// The thread is stopped first, without the lock held, so that no callback can run while the rest
// is taken down. Then each object goes before the one it was made from.
VideoSource::~VideoSource() {
    pw_thread_loop_stop(loop_);
    if (stream_ != nullptr) {
        pw_stream_destroy(stream_);
    }
    if (core_ != nullptr) {
        pw_core_disconnect(core_);
    }
    pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

// The number arrives with a state change on the loop's thread, so an early caller waits, for up to
// ten seconds.
std::uint32_t VideoSource::Node() const {
    EventuallyOrThrow([&] { return node_ != SPA_ID_INVALID; }, std::chrono::seconds(10),
                      "PipeWire made no node of the video source");
    return node_;
}

void VideoSource::StateChanged(void* self, pw_stream_state, pw_stream_state state, const char*) {
    auto* source = static_cast<VideoSource*>(self);
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
        source->node_ = pw_stream_get_node_id(source->stream_);
    }
    // False in every other state, so a paused stream gets no more triggers.
    source->streaming_ = state == PW_STREAM_STATE_STREAMING;
}

void VideoSource::ParamChanged(void* self, std::uint32_t id, const spa_pod* param) {
    auto* source = static_cast<VideoSource*>(self);
    // A null format means that the agreed one was withdrawn, and then there are no buffers to ask
    // for.
    if (id != SPA_PARAM_Format || param == nullptr) {
        return;
    }
    // A frame 640 wide and 480 high has a stride of 2560 bytes and needs buffers of 1,228,800.
    const int stride = source->offer_.Size.Width * BytesPerPixel;
    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, space.data(), space.size());
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(stride * source->offer_.Size.Height), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
    pw_stream_update_params(source->stream_, params, 1);
}

void VideoSource::Tick(void* self, std::uint64_t) {
    auto* source = static_cast<VideoSource*>(self);
    // With Sends off the stream still connects and agrees on a format, but no frame follows.
    if (source->streaming_ && source->offer_.Sends) {
        pw_stream_trigger_process(source->stream_);
    }
}

void VideoSource::Process(void* self) {
    auto* source = static_cast<VideoSource*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(source->stream_);
    // None is free while the consumer holds them all; this cycle then sends nothing.
    if (buffer == nullptr) {
        return;
    }
    spa_data& data = buffer->buffer->datas[0];
    const int stride = source->offer_.Size.Width * BytesPerPixel;
    const auto size = static_cast<std::uint32_t>(stride * source->offer_.Size.Height);
    if (data.data != nullptr && data.maxsize >= size) {
        auto* words = static_cast<std::uint32_t*>(data.data);
        for (std::uint32_t i = 0; i < size / BytesPerPixel; ++i) {
            words[i] = source->offer_.Pixel;
        }
        data.chunk->offset = 0;
        data.chunk->stride = stride;
        data.chunk->size = size;
        ++source->frames_;
    }
    // Handed back even when it was too small to fill, or the stream would have one buffer fewer
    // from then on.
    pw_stream_queue_buffer(source->stream_, buffer);
}

}  // namespace e2e
