// The test compositor's state, shared by the globals it offers. Everything
// here lives on the compositor's own thread.
#pragma once

#include <wayland-server.h>

#include "harness/Geometry.h"

#include <cstdint>
#include <list>
#include <vector>

namespace e2e::compositor {

enum class CaptureAnswer {
    // Each capture is copied at the next repaint of a changed screen (the
    // first of a session at once), as a compositor that tracks damage does.
    Copy,
    // Only the first capture of each session is copied; the others wait.
    FirstOnly,
    // None is copied, a session's first neither.
    Never,
    // Each capture fails.
    Fail,
};

enum class Redescription {
    // A capture under way goes on waiting.
    CaptureWaits,
    // A capture under way fails for its buffer, then the description comes.
    CaptureFailsFirst,
    // The description comes, then a capture under way fails for its buffer.
    CaptureFailsAfter,
};

struct LayerSurface;

// Forgets a buffer the client destroys while something here still names it.
struct BufferWatch {
    wl_listener Listener{};
    wl_resource* Buffer = nullptr;

    static void Gone(wl_listener* listener, void*) {
        // The listener is the first member of this standard-layout struct.
        auto* watch = reinterpret_cast<BufferWatch*>(listener);
        wl_list_remove(&watch->Listener.link);
        watch->Buffer = nullptr;
    }
    void Watch(wl_resource* buffer) {
        Forget();
        if (buffer != nullptr) {
            Buffer = buffer;
            Listener.notify = Gone;
            wl_resource_add_destroy_listener(buffer, &Listener);
        }
    }
    void Forget() {
        if (Buffer != nullptr) {
            wl_list_remove(&Listener.link);
            Buffer = nullptr;
        }
    }
};

struct Scene;

// A wl_surface and its committed picture, in buffer pixels (0xAARRGGBB,
// premultiplied, opaque for a buffer without alpha).
struct Surface {
    Scene* Owner = nullptr;
    wl_resource* Resource = nullptr;
    // What the next commit takes.
    BufferWatch PendingBuffer;
    bool Attached = false;
    int PendingScale = 1;
    std::vector<wl_resource*> PendingFrames;

    std::vector<std::uint32_t> Pixels;
    int Width = 0;
    int Height = 0;
    int Scale = 1;
    LayerSurface* Layer = nullptr;
};

struct LayerState {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t Anchor = 0;
    int MarginTop = 0;
    int MarginLeft = 0;
    std::uint32_t Layer = 0;
};

struct LayerSurface {
    Scene* Owner = nullptr;
    wl_resource* Resource = nullptr;
    Surface* Shown = nullptr;  // null once the surface is gone
    LayerState Pending;
    LayerState Current;
    bool Configured = false;
};

struct Frame;

struct Session {
    Scene* Owner = nullptr;
    wl_resource* Resource = nullptr;
    bool Stopped = false;
    int Copied = 0;                   // frames made ready so far
    std::uint64_t CopiedVersion = 0;  // the screen's version when the last was copied
    std::vector<std::uint32_t> LastCopied;  // the screen then
    Frame* Made = nullptr;     // the session's one frame, if it has one
    Frame* Pending = nullptr;  // that frame, while its capture waits
};

struct Frame {
    wl_resource* Resource = nullptr;
    Session* Of = nullptr;  // null once the session is gone
    BufferWatch Buffer;
    Rect Damage;  // what the client says changed in the buffer
    bool Captured = false;
};

struct Scene {
    wl_display* Display = nullptr;
    wl_event_loop* Loop = nullptr;
    // The output: its logical size, its scale, its place.
    int Width = 0;
    int Height = 0;
    int Scale = 1;
    int PixelWidth() const { return Width * Scale; }
    int PixelHeight() const { return Height * Scale; }
    // The output's own pixels, as its transform lays the screen into them.
    std::uint32_t Transform = WL_OUTPUT_TRANSFORM_NORMAL;
    bool FormatsBeforeSize = false;
    std::vector<std::uint32_t> CaptureFormats;  // what the capture sessions offer
    bool QuarterTurned() const { return (Transform & WL_OUTPUT_TRANSFORM_90) != 0; }
    int OwnWidth() const { return QuarterTurned() ? PixelHeight() : PixelWidth(); }
    int OwnHeight() const { return QuarterTurned() ? PixelWidth() : PixelHeight(); }

    // What lies beneath every surface, in the output's pixels, 0xFFRRGGBB.
    std::vector<std::uint32_t> Background;
    std::list<LayerSurface*> Layers;  // in the order they were made
    std::list<Session*> Sessions;
    std::list<wl_resource*> Outputs;  // the wl_output resources clients hold
    // Counts changes of the screen's picture.
    std::uint64_t Version = 0;
    CaptureAnswer Captures = CaptureAnswer::Copy;
    int CapturesCopied = 0;
    int CapturesAsked = 0;
    // One for each buffer ever attached to a capture, watching it while it lives.
    std::list<BufferWatch> CaptureBuffers;

    wl_event_source* RepaintTimer = nullptr;
    bool RepaintDue = false;
    std::vector<wl_resource*> FrameCallbacks;
    std::uint32_t Serial = 0;

    // The picture changed: repaint soon, copying captures that wait.
    void Changed();
    // Repaints at the next frame of a 60 Hz output, unless one is due.
    void RepaintSoon();
    void Repaint();
    // The screen: the background with the layer surfaces over it.
    std::vector<std::uint32_t> Composite() const;
    // The screen in the output's own pixels, OwnWidth by OwnHeight.
    std::vector<std::uint32_t> AsTheOutputHoldsIt(const std::vector<std::uint32_t>& screen) const;
};

// The surface a wl_surface resource of this compositor stands for.
Surface* SurfaceFromResource(wl_resource* resource);

void AddSurfaceGlobals(Scene& scene);
void AddOutputGlobals(Scene& scene);
void AddLayerShellGlobal(Scene& scene);
void AddCaptureGlobals(Scene& scene);
// Copies or fails the captures that wait, as the scene says.
void AnswerCaptures(Scene& scene);
void StopSessions(Scene& scene);
// Tell the clients of the output's new scale: its mode and scale, and each
// capture session's buffers (a capture under way fails for its buffer).
void AnnounceOutputScale(Scene& scene);
// Each capture session's buffers described again, as the scene has them now.
void DescribeCaptureBuffersAnew(Scene& scene, Redescription how);

}  // namespace e2e::compositor
