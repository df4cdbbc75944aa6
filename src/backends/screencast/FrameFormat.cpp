#include "backends/screencast/FrameFormat.h"

#include <spa/buffer/buffer.h>
#include <spa/debug/types.h>
#include <spa/param/format-utils.h>
#include <spa/param/param.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>

#include <cstdint>
#include <string>

#include "backends/screencast/StreamError.h"
#include "backends/screencast/Texts.h"

namespace screencast {
namespace {

constexpr int BytesPerPixel = 4;
// Bounds of a frame's size, as any screen has it.
constexpr spa_rectangle SmallestFrame{1, 1};
constexpr spa_rectangle LargestFrame{16384, 16384};
constexpr spa_fraction LargestFrameRate{1000, 1};

void AddId(spa_pod_builder& builder, std::uint32_t key, std::uint32_t id) {
    spa_pod_builder_prop(&builder, key, 0);
    spa_pod_builder_id(&builder, id);
}

}  // namespace

const spa_pod* OfferFormats(spa_pod_builder& builder) {
    spa_pod_frame object{};
    spa_pod_frame choice{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    AddId(builder, SPA_FORMAT_mediaType, SPA_MEDIA_TYPE_video);
    AddId(builder, SPA_FORMAT_mediaSubtype, SPA_MEDIA_SUBTYPE_raw);

    // An enumeration's first value is its default.
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRx);
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRx);
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRA);
    spa_pod_builder_pop(&builder, &choice);

    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(&builder, 1280, 720);
    spa_pod_builder_rectangle(&builder, SmallestFrame.width, SmallestFrame.height);
    spa_pod_builder_rectangle(&builder, LargestFrame.width, LargestFrame.height);
    spa_pod_builder_pop(&builder, &choice);

    // A screen cast sends a frame when the screen changes: its frame rate is
    // 0/1, and its maximum is what the program asks for. A source of a fixed
    // rate is taken too: the program keeps the latest frame of any.
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&builder, 0, 1);
    spa_pod_builder_fraction(&builder, 0, 1);
    spa_pod_builder_fraction(&builder, LargestFrameRate.num, LargestFrameRate.denom);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_maxFramerate, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&builder, MaxFramesPerSecond, 1);
    spa_pod_builder_fraction(&builder, 1, 1);
    spa_pod_builder_fraction(&builder, MaxFramesPerSecond, 1);
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

const spa_pod* AskBuffers(spa_pod_builder& builder, const FrameFormat& format) {
    spa_pod_frame object{};
    spa_pod_frame choice{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    // The program holds the latest frame while the next one is written.
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_buffers, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_int(&builder, 4);
    spa_pod_builder_int(&builder, 3);
    spa_pod_builder_int(&builder, 16);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_blocks, 0);
    spa_pod_builder_int(&builder, 1);
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_size, 0);
    spa_pod_builder_int(&builder, format.Width * format.Height * BytesPerPixel);
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_stride, 0);
    spa_pod_builder_int(&builder, format.Width * BytesPerPixel);
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_dataType, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Flags, 0);
    spa_pod_builder_int(&builder, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

bool Readable(std::uint32_t videoFormat) {
    return videoFormat == SPA_VIDEO_FORMAT_BGRx || videoFormat == SPA_VIDEO_FORMAT_BGRA;
}

std::string VideoFormatName(std::uint32_t videoFormat) {
    const char* name = spa_debug_type_find_short_name(spa_type_video_format, videoFormat);
    return name != nullptr ? name : std::to_string(videoFormat);
}

FrameFormat ParseFrameFormat(const spa_pod* format) {
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    if (format == nullptr || spa_format_parse(format, &mediaType, &mediaSubtype) < 0) {
        throw StreamError(texts::NoReadableFormat);
    }
    if (mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw) {
        throw StreamError(texts::Compressed);
    }
    spa_video_info_raw raw{};
    if (spa_format_video_raw_parse(format, &raw) < 0) {
        throw StreamError(texts::NoReadableFormat);
    }
    if (!Readable(raw.format)) {
        throw StreamError(texts::WrongFormat(VideoFormatName(raw.format)));
    }
    if (raw.flags & SPA_VIDEO_FLAG_MODIFIER) {
        throw StreamError(texts::OnlyGraphicsMemory);
    }
    if (raw.size.width < SmallestFrame.width || raw.size.height < SmallestFrame.height ||
        raw.size.width > LargestFrame.width || raw.size.height > LargestFrame.height) {
        throw StreamError(texts::WrongSize(raw.size.width, raw.size.height));
    }
    return {static_cast<int>(raw.size.width), static_cast<int>(raw.size.height)};
}

}  // namespace screencast
