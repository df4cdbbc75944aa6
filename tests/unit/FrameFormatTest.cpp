// The program's offer of formats against what compositors offer, negotiated
// as PipeWire does it, and the settled formats it takes or refuses.
#include <gtest/gtest.h>

#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/filter.h>

#include <array>
#include <string>

#include "Thrown.h"
#include "backends/screencast/FrameFormat.h"
#include "backends/screencast/StreamError.h"

namespace {

// Pod writes into Space, so pods built here live only as long as the Builder, and a copied Builder
// would go on writing into the first one's space.
struct Builder {
    std::array<std::uint8_t, 1024> Space{};
    spa_pod_builder Pod{};
    Builder() { spa_pod_builder_init(&Pod, Space.data(), Space.size()); }
};

// A compositor's offer: one format, one size, and the range of frame rates
// up to the monitor's.
const spa_pod* CompositorOffer(spa_pod_builder& builder, spa_video_format format, bool modifier = false) {
    spa_pod_frame object{};
    spa_pod_frame choice{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_SUBTYPE_raw);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_id(&builder, format);
    // The property's mere presence matters to the refusal test, which expects a format with a
    // modifier to be turned down.
    if (modifier) {
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier, 0);
        spa_pod_builder_long(&builder, 0);
    }
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
    spa_pod_builder_rectangle(&builder, 640, 480);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
    // A rate of 0/1 stands for a variable frame rate; the actual limit is then carried by
    // maxFramerate.
    spa_pod_builder_fraction(&builder, 0, 1);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_maxFramerate, 0);
    // A range lists its default first, then its least and greatest value: here 60, from 1 to 60.
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&builder, 60, 1);
    spa_pod_builder_fraction(&builder, 1, 1);
    spa_pod_builder_fraction(&builder, 60, 1);
    // The choice was pushed last and has to be closed before the object around it.
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

// What PipeWire settles on from the two offers, or null where they do not meet.
spa_pod* Negotiate(Builder& into, const spa_pod* offer) {
    // The program's offer may die with this function, because the filter writes its result into
    // the caller's builder.
    Builder ours;
    spa_pod* result = nullptr;
    // A negative result means that the two offers have no value in common for some property.
    if (spa_pod_filter(&into.Pod, &result, offer, screencast::OfferFormats(ours.Pod)) < 0) {
        return nullptr;
    }
    // The filter may leave ranges and lists open; fixating reduces each to a single value, as a
    // settled format needs.
    spa_pod_fixate(result);
    return result;
}

TEST(FrameFormat, SettlesOnTheCompositorsBgrFormatAtMostTwentyFramesASecond) {
    for (const spa_video_format format : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA}) {
        Builder offer;
        Builder settled;
        spa_pod* result = Negotiate(settled, CompositorOffer(offer.Pod, format));
        ASSERT_NE(result, nullptr) << format;
        spa_video_info_raw raw{};
        ASSERT_GE(spa_format_video_raw_parse(result, &raw), 0);
        EXPECT_EQ(raw.format, format);
        // Multiplied out instead of divided, so 20/1 and 40/2 both pass. The compositor's offer
        // prefers 60, so the cap must come from the program's own offer.
        EXPECT_EQ(raw.max_framerate.num, 20u * raw.max_framerate.denom);
        const screencast::FrameFormat frame = screencast::ParseFrameFormat(result);
        EXPECT_EQ(frame.Width, 640);
        EXPECT_EQ(frame.Height, 480);
    }
}

TEST(FrameFormat, MeetsNoFormatOfOtherPixelsOrBytes) {
    // The first two have red and blue the other way round, and NV12 keeps brightness and colour in
    // separate planes instead of four bytes a pixel.
    for (const spa_video_format format : {SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_NV12}) {
        Builder offer;
        Builder settled;
        EXPECT_EQ(Negotiate(settled, CompositorOffer(offer.Pod, format)), nullptr) << format;
    }
}

TEST(FrameFormat, RefusesSettledFormatsItCannotRead) {
    struct Case {
        const char* Name;
        spa_video_format Format;
        bool Modifier;
        const char* Says;
    };
    for (const Case& c : {Case{"red first", SPA_VIDEO_FORMAT_RGBx, false, "RGBx statt BGRx oder BGRA"},
                          Case{"in graphics memory", SPA_VIDEO_FORMAT_BGRx, true, "Grafikspeicher"}}) {
        Builder offer;
        // Handed to the parser without negotiation, which would already have turned RGBx away, so
        // that the parser's own check is reached.
        const spa_pod* format = CompositorOffer(offer.Pod, c.Format, c.Modifier);
        const auto error = Thrown<screencast::StreamError>([&] { screencast::ParseFrameFormat(format); });
        ASSERT_TRUE(error) << c.Name;
        // Looks for a part of the message only, leaving the words around it free to change.
        EXPECT_NE(std::string(error->what()).find(c.Says), std::string::npos) << c.Name << ": " << error->what();
    }
    // A null format must end in the same exception and not in a read through the pointer.
    EXPECT_TRUE(Thrown<screencast::StreamError>([] { screencast::ParseFrameFormat(nullptr); }));
}

}  // namespace
