// The tests' own Wayland compositor, on libwayland-server, for what no
// compositor of Debian's offers: ext image copy capture. It runs on a thread
// of the test's process with one output and offers wl_compositor, wl_shm,
// wl_output (with xdg-output, for Xwayland's screen), wlr layer shell and the
// two ext capture protocols, shared-memory buffers only.
//
// Its screen is a picture the test paints, with the layer surfaces over it;
// the captures return that screen, so a client that shows a layer surface
// reads its own pixels back where it shows them. Windows of a rootless
// Xwayland get surfaces but are not shown. The test can make the captures
// wait for ever after each session's first, fail, or stop the sessions.
#pragma once

#include <wayland-server-protocol.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/Geometry.h"
#include "harness/Screenshot.h"

struct wl_event_source;

namespace e2e {

namespace compositor {
struct Scene;
}

struct TestCompositorOptions {
    // The output in logical pixels, which is Xwayland's screen.
    ScreenSize Output{640, 480};
    int Scale = 1;
    // A wl_output.transform: the output's own pixels, which the captures
    // copy, are the screen turned and flipped so.
    std::uint32_t Transform = 0;
    // Whether the capture sessions are told the buffers' formats before
    // their size, which the protocol allows as well.
    bool FormatsBeforeSize = false;
    // The shared-memory formats the capture sessions offer, in this order. A
    // capture fails for its buffer where the buffer is in another, or in one
    // that holds a pixel in other than 32 bits.
    std::vector<std::uint32_t> CaptureFormats{WL_SHM_FORMAT_XRGB8888, WL_SHM_FORMAT_ARGB8888};
};

class TestCompositor {
public:
    // What becomes of a capture under way when the buffers are described again.
    enum class UnderWay {
        Waits,
        FailsFirst,  // it fails for its buffer, then the description
        FailsAfter,  // the description, then it fails for its buffer
    };
    enum class Captures {
        Copy,       // each once the screen changed (a session's first at once)
        FirstOnly,  // each session's first; the others never
        Never,      // none, a session's first neither
        Fail,       // none: each fails
    };

    explicit TestCompositor(TestCompositorOptions options = {});
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;
    ~TestCompositor();

    // NAME=value for a client: WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
    std::vector<std::string> ClientEnvironment() const;
    const std::filesystem::path& Folder() const { return folder_; }
    ScreenSize Output() const { return options_.Output; }
    int Scale() const;

    // Changes the output's scale (its logical size stays): what lies beneath
    // is painted grey until the next Paint.
    void SetScale(int scale);
    // Paints what lies beneath every surface: pixel(x, y) in the output's
    // pixels, 0xRRGGBB.
    void Paint(const std::function<std::uint32_t(int x, int y)>& pixel);
    // The screen, in the output's pixels.
    Image Shot() const;
    // What the test painted, without the surfaces over it.
    Image Beneath() const;
    void AnswerCaptures(Captures captures);
    // Ends every capture session there is: stopped, and a capture under way failed.
    void StopSessions();
    // Describes every capture session's buffers again, as they are.
    void DescribeBuffersAgain(UnderWay underWay);
    // Captures asked for and copied so far.
    int CapturesAsked() const;
    int CapturesCopied() const;
    // The buffers clients have attached to captures so far, each counted once.
    int CaptureBuffers() const;

private:
    // Runs work on the compositor's thread and waits for it.
    void Run(const std::function<void(compositor::Scene&)>& work) const;
    void Loop();

    TestCompositorOptions options_;
    std::filesystem::path folder_;
    std::string socket_;
    std::unique_ptr<compositor::Scene> scene_;
    int wakeFd_ = -1;
    wl_event_source* wake_ = nullptr;
    struct Queue;
    std::unique_ptr<Queue> queue_;
    std::thread thread_;
};

}  // namespace e2e
