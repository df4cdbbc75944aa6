// ext image capture source and ext image copy capture, for the output and
// shared-memory buffers only. A capture is answered at the next repaint: the
// session's first at once, each later one once the screen has changed since
// the session's last frame, unless the test says otherwise. Like a compositor
// that tracks damage, it copies only what changed since the session's last
// frame and what the client says changed in its buffer. What it copies is
// the output's own pixels: the screen as the output's transform lays it.
#include <time.h>

#include <algorithm>
#include <cstring>

#include "compositor/Scene.h"
#include "ext-image-capture-source-v1-server-protocol.h"
#include "ext-image-copy-capture-v1-server-protocol.h"

namespace e2e::compositor {
namespace {

// Runs the resource's destroy function where one was set, so for frames and sessions the cleanup
// in FrameGone and SessionGone follows from here.
void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// An empty side counts as nothing rather than as a point, so an empty rectangle can start a
// running union: 0,0,0,0 with 5,5,6,6 gives 5,5,6,6 and not 0,0,6,6.
Rect United(const Rect& a, const Rect& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// The smallest rectangle around the pixels that differ; all of it without a before.
Rect Changed(const Scene& scene, const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
    const Rect all{0, 0, scene.OwnWidth(), scene.OwnHeight()};
    // The sizes differ when the session has copied nothing yet, and after
    // DescribeCaptureBuffersAnew has cleared its last copy.
    if (before.size() != after.size()) {
        return all;
    }
    // Stays empty when no pixel differs, which can happen although the scene's Version has moved
    // on.
    Rect changed;
    for (int y = 0; y < all.Bottom; ++y) {
        for (int x = 0; x < all.Right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(all.Right) +
                                  static_cast<std::size_t>(x);
            // Each differing pixel joins as a one by one rectangle. Differences at 2,3 and 5,1
            // give 2,1,6,4, the right and bottom edges being exclusive.
            if (before[i] != after[i]) {
                changed = United(changed, {x, y, x + 1, y + 1});
            }
        }
    }
    return changed;
}

// Holds only for resources made in SessionCreateFrame, which sets a Frame as their user data.
Frame& FrameOf(wl_resource* resource) {
    return *static_cast<Frame*>(wl_resource_get_user_data(resource));
}

Session& SessionOf(wl_resource* resource) {
    return *static_cast<Session*>(wl_resource_get_user_data(resource));
}

// What a session's buffers are to be: the output's own pixels, in the formats
// the test says.
void DescribeBuffers(const Scene& scene, wl_resource* session) {
    // A lambda, so that the same event can go out before or after the formats; either way it must
    // come before done.
    const auto size = [&] {
        ext_image_copy_capture_session_v1_send_buffer_size(session, static_cast<std::uint32_t>(scene.OwnWidth()),
                                                           static_cast<std::uint32_t>(scene.OwnHeight()));
    };
    if (!scene.FormatsBeforeSize) {
        size();
    }
    for (const std::uint32_t format : scene.CaptureFormats) {
        ext_image_copy_capture_session_v1_send_shm_format(session, format);
    }
    if (scene.FormatsBeforeSize) {
        size();
    }
    // Closes the batch: a client takes the size and formats together once done arrives.
    ext_image_copy_capture_session_v1_send_done(session);
}

Scene& SceneOf(wl_resource* resource) {
    return *static_cast<Scene*>(wl_resource_get_user_data(resource));
}

constexpr struct ext_image_capture_source_v1_interface SourceRequests = [] {
    struct ext_image_capture_source_v1_interface table{};
    table.destroy = DestroyResource;
    return table;
}();

// The output argument is ignored, as there is one output. The source just carries the scene, and
// ManagerCreateSession does not look at which source it is given.
void SourceManagerCreateSource(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource*) {
    wl_resource* made = wl_resource_create(client, &ext_image_capture_source_v1_interface, 1, id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(made, &SourceRequests, &SceneOf(resource), nullptr);
}

constexpr struct ext_output_image_capture_source_manager_v1_interface SourceManagerRequests = [] {
    struct ext_output_image_capture_source_manager_v1_interface table{};
    table.create_source = SourceManagerCreateSource;
    table.destroy = DestroyResource;
    return table;
}();

void FrameAttachBuffer(wl_client*, wl_resource* resource, wl_resource* buffer) {
    Frame& frame = FrameOf(resource);
    // Captured is not reset, even once the frame was answered, so a frame serves for one capture
    // and the next one needs a new frame.
    if (frame.Captured) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_ALREADY_CAPTURED, "attach after capture");
        return;
    }
    // Watch lets go of an earlier buffer first, so attaching again replaces it.
    frame.Buffer.Watch(buffer);
    if (frame.Of != nullptr) {
        std::list<BufferWatch>& known = frame.Of->Owner->CaptureBuffers;
        // Adds a buffer attached again and again only once. An entry whose buffer was destroyed
        // holds null, so a new buffer at the same address still gets an entry of its own.
        if (std::none_of(known.begin(), known.end(), [&](const BufferWatch& seen) { return seen.Buffer == buffer; })) {
            // The entry is put in the list before it watches, because the listener is linked into
            // the buffer by address. List nodes stay where they are; a container that moves its
            // elements would break that link.
            known.emplace_back().Watch(buffer);
        }
    }
}

void FrameDamageBuffer(wl_client*, wl_resource* resource, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) {
    Frame& frame = FrameOf(resource);
    if (frame.Captured) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_ALREADY_CAPTURED, "damage after capture");
    } else if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_INVALID_BUFFER_DAMAGE, "damage %d,%d %dx%d",
                               x, y, width, height);
    } else {
        // All damage grows into one bounding rectangle: 10x10 at 0,0 and 5x5 at 20,20 make
        // 0,0,25,25, so pixels in between are copied as well. The far edges are not held to the
        // buffer here; Copy clips them.
        frame.Damage = United(frame.Damage, {x, y, x + width, y + height});
    }
}

// Only marks the capture as waiting. The answer comes from AnswerCaptures, when the repaint asked
// for at the end runs.
void FrameCapture(wl_client*, wl_resource* resource) {
    Frame& frame = FrameOf(resource);
    if (frame.Captured) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_ALREADY_CAPTURED, "captured twice");
        return;
    }
    // Null either because nothing was attached or because the client destroyed the buffer since,
    // which BufferWatch notices.
    if (frame.Buffer.Buffer == nullptr) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_NO_BUFFER, "capture without a buffer");
        return;
    }
    // Set before the test for a stopped session, so that a frame failed there cannot be captured a
    // second time either.
    frame.Captured = true;
    if (frame.Of == nullptr || frame.Of->Stopped) {
        ext_image_copy_capture_frame_v1_send_failed(resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_STOPPED);
        return;
    }
    Scene& scene = *frame.Of->Owner;
    ++scene.CapturesAsked;
    // Cannot overwrite another waiting frame: the session has one frame at a time, and FrameGone
    // clears Pending with it.
    frame.Of->Pending = &frame;
    // Asked for even if the screen is unchanged, since a session's first capture is owed an answer
    // without a change. A later one may be passed over in that repaint and waits for
    // Scene::Changed to bring another.
    scene.RepaintSoon();
}

constexpr struct ext_image_copy_capture_frame_v1_interface FrameRequests = [] {
    struct ext_image_copy_capture_frame_v1_interface table{};
    table.destroy = DestroyResource;
    table.attach_buffer = FrameAttachBuffer;
    table.damage_buffer = FrameDamageBuffer;
    table.capture = FrameCapture;
    return table;
}();

// Frees the frame whenever its resource goes, by the client's request or with the client itself.
void FrameGone(wl_resource* resource) {
    Frame* frame = &FrameOf(resource);
    // The listener lies inside the frame, so it must be unlinked before the delete, or the
    // buffer's destruction would call into freed memory.
    frame->Buffer.Forget();
    if (frame->Of != nullptr) {
        // Otherwise AnswerCaptures would go on to use the freed frame.
        if (frame->Of->Pending == frame) {
            frame->Of->Pending = nullptr;
        }
        // Lets the session make its next frame.
        frame->Of->Made = nullptr;
    }
    delete frame;
}

void SessionCreateFrame(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Session& session = SessionOf(resource);
    // Made stays set after the frame is answered; the client has to destroy the frame before it
    // asks for another.
    if (session.Made != nullptr) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_SESSION_V1_ERROR_DUPLICATE_FRAME, "a frame exists");
        return;
    }
    wl_resource* made = wl_resource_create(client, &ext_image_copy_capture_frame_v1_interface, 1, id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // Frame and session point at each other, and the destroy function of each clears the other's
    // pointer, so they may go in either order.
    auto* frame = new Frame;
    frame->Resource = made;
    frame->Of = &session;
    session.Made = frame;
    wl_resource_set_implementation(made, &FrameRequests, frame, FrameGone);
}

constexpr struct ext_image_copy_capture_session_v1_interface SessionRequests = [] {
    struct ext_image_copy_capture_session_v1_interface table{};
    table.create_frame = SessionCreateFrame;
    table.destroy = DestroyResource;
    return table;
}();

void SessionGone(wl_resource* resource) {
    Session* session = &SessionOf(resource);
    // The frame outlives its session. With Of null, a later capture on it fails as stopped.
    if (session->Made != nullptr) {
        session->Made->Of = nullptr;
    }
    // Must come before the delete, as the functions below walk this list and use every session in
    // it.
    session->Owner->Sessions.remove(session);
    delete session;
}

void ManagerCreateSession(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource*,
                          std::uint32_t options) {
    Scene& scene = SceneOf(resource);
    // Masks out the one known option and refuses whatever is left: 1 passes, 3 leaves 2 and is an
    // error. The option itself is accepted but changes nothing in the copy.
    if ((options & ~std::uint32_t{EXT_IMAGE_COPY_CAPTURE_MANAGER_V1_OPTIONS_PAINT_CURSORS}) != 0) {
        wl_resource_post_error(resource, EXT_IMAGE_COPY_CAPTURE_MANAGER_V1_ERROR_INVALID_OPTION, "options %u", options);
        return;
    }
    wl_resource* made = wl_resource_create(client, &ext_image_copy_capture_session_v1_interface, 1, id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* session = new Session;
    session->Owner = &scene;
    session->Resource = made;
    scene.Sessions.push_back(session);
    wl_resource_set_implementation(made, &SessionRequests, session, SessionGone);
    // Sent at once, since the client needs the size and formats before it can make a buffer that
    // Copy accepts.
    DescribeBuffers(scene, made);
}

void ManagerCreatePointerCursorSession(wl_client*, wl_resource* resource, std::uint32_t, wl_resource*, wl_resource*) {
    wl_resource_post_error(resource, WL_DISPLAY_ERROR_IMPLEMENTATION, "no pointers here");
}

constexpr struct ext_image_copy_capture_manager_v1_interface ManagerRequests = [] {
    struct ext_image_copy_capture_manager_v1_interface table{};
    table.create_session = ManagerCreateSession;
    table.create_pointer_cursor_session = ManagerCreatePointerCursorSession;
    table.destroy = DestroyResource;
    return table;
}();

// The interface and its request table are template arguments because a bind function gets just one
// data pointer, and that one carries the scene.
template <const wl_interface* Interface, const auto* Requests>
void Bind(wl_client* client, void* scene, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, Interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, Requests, scene, nullptr);
}

// Whether a pixel 0xAARRGGBB goes into a buffer of the format as it is, or
// with red and blue swapped; neither for a format of another size.
enum class Layout { AsItIs, RedBlueSwapped, Other };

// The alpha byte is written as it is for the X formats too, so only the order of the colours
// decides.
Layout LayoutOf(std::uint32_t format) {
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
        return Layout::AsItIs;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888:
        return Layout::RedBlueSwapped;
    default:
        return Layout::Other;
    }
}

// Copies the region of the screen into the frame's buffer, as a compositor
// that copies only what changed does; false when the buffer does not fit.
bool Copy(const Scene& scene, const std::vector<std::uint32_t>& screen, const Rect& region, Frame& frame) {
    // Null for a buffer that is not shared memory. The size is compared with the output as it is
    // now, so a buffer made before a change of scale fails here.
    wl_shm_buffer* shm = wl_shm_buffer_get(frame.Buffer.Buffer);
    if (shm == nullptr || wl_shm_buffer_get_width(shm) != scene.OwnWidth() ||
        wl_shm_buffer_get_height(shm) != scene.OwnHeight()) {
        return false;
    }
    const std::uint32_t format = wl_shm_buffer_get_format(shm);
    const Layout layout = LayoutOf(format);
    // The format must be one that can be written here and also one the scene offers at this
    // moment.
    if (layout == Layout::Other ||
        std::find(scene.CaptureFormats.begin(), scene.CaptureFormats.end(), format) == scene.CaptureFormats.end()) {
        return false;
    }
    const auto stride = static_cast<std::size_t>(wl_shm_buffer_get_stride(shm));
    const auto width = static_cast<std::size_t>(scene.OwnWidth());
    // Brackets the access to memory the client shares and could shrink meanwhile. All the checks
    // that return early stand before it, so that each begin meets its end.
    wl_shm_buffer_begin_access(shm);
    auto* rows = static_cast<std::uint8_t*>(wl_shm_buffer_get_data(shm));
    // Clips the client's damage, which may reach past the screen: 90 to 140 on a screen 100 wide
    // becomes 90 to 100.
    const Rect inside = region.Intersection({0, 0, scene.OwnWidth(), scene.OwnHeight()});
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        // Counts in pixels here and in bytes below, where a row may be padded. With width 100 and
        // stride 448, the pixel at 10,2 is read at index 210 and written at byte 936.
        const std::uint32_t* from =
            screen.data() + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(inside.Left);
        std::uint8_t* to = rows + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(inside.Left) * 4;
        if (layout == Layout::AsItIs) {
            std::memcpy(to, from, static_cast<std::size_t>(inside.Width()) * 4);
            continue;
        }
        for (int x = 0; x < inside.Width(); ++x) {
            // Alpha and green stay while red and blue change places: 0x80112233 becomes
            // 0x80332211.
            const std::uint32_t pixel = (from[x] & 0xFF00FF00u) | (from[x] >> 16 & 0xFFu) | (from[x] & 0xFFu) << 16;
            std::memcpy(to + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    wl_shm_buffer_end_access(shm);
    return true;
}

// Transform, damage and time describe the frame and so must precede ready, which ends it.
void SendReady(const Scene& scene, Frame& frame, const Rect& damage) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto seconds = static_cast<std::uint64_t>(now.tv_sec);
    ext_image_copy_capture_frame_v1_send_transform(frame.Resource, scene.Transform);
    // This is what changed on the screen, without the client's own buffer damage. If nothing did,
    // the event is left out and the frame still becomes ready.
    if (!damage.Empty()) {
        ext_image_copy_capture_frame_v1_send_damage(frame.Resource, damage.Left, damage.Top, damage.Width(),
                                                    damage.Height());
    }
    // The protocol carries the seconds as two 32-bit halves: 5000000000 goes out as 1 and
    // 705032704.
    ext_image_copy_capture_frame_v1_send_presentation_time(frame.Resource, static_cast<std::uint32_t>(seconds >> 32),
                                                           static_cast<std::uint32_t>(seconds),
                                                           static_cast<std::uint32_t>(now.tv_nsec));
    ext_image_copy_capture_frame_v1_send_ready(frame.Resource);
}

}  // namespace

void AddCaptureGlobals(Scene& scene) {
    // The scene's address is kept as the data of both globals and reaches every resource bound
    // from them, so the scene must stay in place while clients are served.
    wl_global_create(scene.Display, &ext_output_image_capture_source_manager_v1_interface, 1, &scene,
                     Bind<&ext_output_image_capture_source_manager_v1_interface, &SourceManagerRequests>);
    wl_global_create(scene.Display, &ext_image_copy_capture_manager_v1_interface, 1, &scene,
                     Bind<&ext_image_copy_capture_manager_v1_interface, &ManagerRequests>);
}

void AnswerCaptures(Scene& scene) {
    // Filled by the first session that needs it and shared by the rest, so a repaint composites
    // once at most, and not at all if no capture is due.
    std::vector<std::uint32_t> screen;
    for (Session* session : scene.Sessions) {
        Frame* frame = session->Pending;
        if (frame == nullptr) {
            continue;
        }
        // Tested before the screen's version, so a capture fails at the next repaint even on an
        // unchanged screen.
        if (scene.Captures == CaptureAnswer::Fail) {
            session->Pending = nullptr;
            ext_image_copy_capture_frame_v1_send_failed(frame->Resource,
                                                        EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_UNKNOWN);
            continue;
        }
        // Copied counts successes only. After a first capture that failed for its buffer, the next
        // still counts as first and does not wait for a change.
        const bool first = session->Copied == 0;
        // The change may predate the capture: with the last copy at version 7 and the screen now
        // at 9, the capture is answered right away; at 7 it waits.
        const bool changed = session->CopiedVersion != scene.Version;
        // Skipping leaves Pending set, so each later repaint considers the capture again.
        if (scene.Captures == CaptureAnswer::Never ||
            (!first && (!changed || scene.Captures == CaptureAnswer::FirstOnly))) {
            continue;
        }
        if (screen.empty()) {
            screen = scene.AsTheOutputHoldsIt(scene.Composite());
        }
        session->Pending = nullptr;
        // Measured against the session's own last copy, so it has to be taken before LastCopied is
        // replaced below.
        const Rect damage = Changed(scene, session->LastCopied, screen);
        // The client's damage is copied as well, as its buffer may hold old pixels where the
        // screen has not changed. SendReady gets the screen's part alone.
        if (!Copy(scene, screen, United(damage, frame->Damage), *frame)) {
            ext_image_copy_capture_frame_v1_send_failed(
                frame->Resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_BUFFER_CONSTRAINTS);
            // The session's records stay untouched, so the next capture's damage still reaches
            // back to the last frame that was really copied.
            continue;
        }
        ++session->Copied;
        session->CopiedVersion = scene.Version;
        session->LastCopied = screen;
        ++scene.CapturesCopied;
        SendReady(scene, *frame, damage);
    }
}

void DescribeCaptureBuffersAnew(Scene& scene, Redescription how) {
    for (Session* session : scene.Sessions) {
        if (session->Stopped) {
            continue;
        }
        // Does nothing without a waiting capture. Defined once and called on either side of the
        // description, or not at all for CaptureWaits.
        const auto fail = [&] {
            if (Frame* frame = session->Pending; frame != nullptr) {
                session->Pending = nullptr;
                ext_image_copy_capture_frame_v1_send_failed(
                    frame->Resource, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_BUFFER_CONSTRAINTS);
            }
        };
        if (how == Redescription::CaptureFailsFirst) {
            fail();
        }
        // Makes the next copy cover the whole screen. Comparing sizes would not be enough, since a
        // quarter turn keeps the number of pixels. Copied and CopiedVersion stay, so a later
        // capture still waits for a changed screen.
        session->LastCopied.clear();
        DescribeBuffers(scene, session->Resource);
        if (how == Redescription::CaptureFailsAfter) {
            fail();
        }
    }
}

// Sessions stay listed until their clients destroy them; the flag keeps a second call from sending
// stopped again and makes FrameCapture fail new captures.
void StopSessions(Scene& scene) {
    for (Session* session : scene.Sessions) {
        if (session->Stopped) {
            continue;
        }
        session->Stopped = true;
        // The waiting frame is failed before its session is told to be stopped, and Pending is
        // cleared so that no repaint answers it again.
        if (Frame* frame = session->Pending; frame != nullptr) {
            session->Pending = nullptr;
            ext_image_copy_capture_frame_v1_send_failed(frame->Resource,
                                                        EXT_IMAGE_COPY_CAPTURE_FRAME_V1_FAILURE_REASON_STOPPED);
        }
        ext_image_copy_capture_session_v1_send_stopped(session->Resource);
    }
}

}  // namespace e2e::compositor
