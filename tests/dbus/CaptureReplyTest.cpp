// Whether what came through KWin's pipe is the picture its reply announced.
#include "backends/kwin/CaptureReply.h"

#include <gtest/gtest.h>

namespace {

// An empty string is the verdict for a picture that may be used; otherwise the exact German
// message is compared. The reply's fields stand as width, height, stride and format.
TEST(CaptureReplyTest, OnlyTheAnnouncedPictureInAKnownFormatIsUsed) {
    struct Case {
        kwin::CaptureReply reply;
        std::size_t bytes;
        const char* flaw;
    };
    // Four bytes a pixel make 60 × 4 = 240 bytes a row and 240 × 60 = 14400 in all. The byte count
    // must equal stride times height, so one byte less or four more is a flaw. A stride of 236 is
    // too small for the row; 242 is large enough but no multiple of four.
    const Case cases[] = {
        {{60, 60, 240, 6}, 14400, ""},
        {{60, 60, 240, 4}, 14400, ""},
        // Rows padded beyond the picture.
        {{60, 2, 256, 5}, 512, ""},
        {{60, 60, 240, 6}, 14399, "KWin liefert 14399 statt 14400 Bytes für das Bild."},
        {{60, 60, 240, 6}, 14404, "KWin liefert 14404 statt 14400 Bytes für das Bild."},
        {{60, 60, 240, 6}, 0, "KWin liefert 0 statt 14400 Bytes für das Bild."},
        // RGB888, three bytes a pixel.
        {{60, 60, 180, 13}, 10800, "KWin liefert das Bild in einem unbekannten Format (13)."},
        {{60, 60, 236, 6}, 14160, "KWin beschreibt das Bild widersprüchlich (60 × 60 Pixel, 236 Bytes je Zeile)."},
        {{60, 60, 242, 6}, 14520, "KWin beschreibt das Bild widersprüchlich (60 × 60 Pixel, 242 Bytes je Zeile)."},
        {{0, 60, 0, 6}, 0, "KWin beschreibt das Bild widersprüchlich (0 × 60 Pixel, 0 Bytes je Zeile)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kwin::Flaw(c.reply, c.bytes), c.flaw) << c.reply.Width << "x" << c.reply.Height << " stride "
                                                        << c.reply.Stride << " format " << c.reply.Format;
    }
}

// Width and height are held against the bound one by one, and the stride against the widest
// allowed row rounded up to 64 bytes: 180 × 4 = 720 becomes 768, so 768 passes and 772 does not. A
// picture smaller than the bound is no fault.
TEST(CaptureReplyTest, APictureLargerThanTheMostOfItsBoxIsOversized) {
    struct Case {
        kwin::CaptureReply reply;
        kwin::MostPicture most;
        const char* oversize;
    };
    const Case cases[] = {
        {{180, 180, 720, 6}, {180, 180}, ""},
        {{90, 120, 360, 6}, {180, 180}, ""},
        // Rows padded to 64 bytes.
        {{180, 180, 768, 6}, {180, 180}, ""},
        {{181, 180, 724, 6}, {180, 180}, "KWin liefert ein Bild von 181 × 180 Pixeln, wo höchstens 180 × 180 zu erwarten sind."},
        {{180, 181, 720, 6}, {180, 180}, "KWin liefert ein Bild von 180 × 181 Pixeln, wo höchstens 180 × 180 zu erwarten sind."},
        {{8000, 8000, 32000, 6}, {360, 360}, "KWin liefert ein Bild von 8000 × 8000 Pixeln, wo höchstens 360 × 360 zu erwarten sind."},
        {{180, 180, 772, 6}, {180, 180}, "KWin liefert ein Bild mit 772 Bytes je Zeile, wo höchstens 768 zu erwarten sind."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kwin::Oversize(c.reply, c.most), c.oversize) << c.reply.Width << "x" << c.reply.Height << " stride "
                                                               << c.reply.Stride;
    }
}

}  // namespace
