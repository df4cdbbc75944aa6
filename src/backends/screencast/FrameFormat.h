// The frames the program takes from a screen cast: raw video of 32-bit
// pixels whose bytes in memory are blue, green, red and a fourth (padding or
// alpha), which is X's and wl_shm's 0xXXRRGGBB word on a little-endian
// machine; at most MaxFramesPerSecond of them, in shared memory.
#pragma once

#include <spa/pod/builder.h>
#include <spa/pod/pod.h>

#include <cstdint>
#include <string>

namespace screencast {

inline constexpr int MaxFramesPerSecond = 20;

struct FrameFormat {
    int Width = 0;
    int Height = 0;
};

// Whether the program reads frames of the video format (SPA_VIDEO_FORMAT_*).
bool Readable(std::uint32_t videoFormat);
// The video format's short name ("BGRx"), or its number.
std::string VideoFormatName(std::uint32_t videoFormat);

// The formats the program takes, as one EnumFormat parameter built in builder.
const spa_pod* OfferFormats(spa_pod_builder& builder);
// The buffers it takes: mapped memory (MemFd or MemPtr), one plane, rows of
// four bytes a pixel.
const spa_pod* AskBuffers(spa_pod_builder& builder, const FrameFormat& format);
// The format the stream settled on; throws StreamError when it is not one
// the program offered.
FrameFormat ParseFrameFormat(const spa_pod* format);

}  // namespace screencast
