/*
 * Runs a Wayland display on a thread of its own and gives the test's thread access to the scene
 * through Run, which queues a function, wakes the event loop through an eventfd and blocks until
 * the function has run there. Because the scene is touched on that one thread while the loop runs,
 * it needs no lock; the mutex guards just the queue of work. The constructor sets everything up
 * before the thread starts, and the destructor ends the loop through the same queue, joins the
 * thread and then takes the display apart.
 */
#include "compositor/TestCompositor.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "compositor/Scene.h"

namespace e2e {
namespace {

// A fixed name cannot clash, since each compositor listens in a new folder of its own.
constexpr const char* SocketName = "wayland-0";

// Reads errno when called, so a caller that cleans up first has to save and restore it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A listening socket of the compositor's own in folder, as libwayland's
// clients find it from XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
int Listen(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing null: with the 108 bytes Linux gives sun_path, 107
    // characters fit and 108 are refused.
    if (path.string().size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + path.string());
    }
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("socket");
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        // close may overwrite errno, which Fail reports.
        const int error = errno;
        close(fd);
        errno = error;
        Fail("listen on " + path.string());
    }
    return fd;
}

}  // namespace

struct TestCompositor::Queue {
    std::mutex Lock;
    std::deque<std::pair<std::function<void(compositor::Scene&)>, std::promise<void>>> Work;
    // Read by Loop and cleared by work that Loop runs, both on the compositor's thread, so it
    // needs no lock.
    bool Running = true;
};

TestCompositor::TestCompositor(TestCompositorOptions options)
    : options_(options), scene_(std::make_unique<compositor::Scene>()), queue_(std::make_unique<Queue>()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "streicher-compositor-XXXXXX").string();
    // mkdtemp writes the folder's name over the X's in place, so the pattern must be a writable
    // string.
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    folder_ = pattern;
    compositor::Scene& scene = *scene_;
    scene.Width = options.Output.Width;
    scene.Height = options.Output.Height;
    scene.Scale = options.Scale;
    scene.Transform = options.Transform;
    scene.FormatsBeforeSize = options.FormatsBeforeSize;
    scene.CaptureFormats = options.CaptureFormats;
    // Comes after the size, scale and transform are set, so that the picture fits the output's own
    // pixels.
    scene.Background.assign(static_cast<std::size_t>(scene.PixelWidth()) * static_cast<std::size_t>(scene.PixelHeight()),
                            0xFF808080u);
    scene.Display = wl_display_create();
    scene.Loop = wl_display_get_event_loop(scene.Display);
    compositor::AddSurfaceGlobals(scene);
    compositor::AddOutputGlobals(scene);
    compositor::AddLayerShellGlobal(scene);
    compositor::AddCaptureGlobals(scene);
    socket_ = (folder_ / SocketName).string();
    // On success the display owns the listening socket and closes it when destroyed.
    if (wl_display_add_socket_fd(scene.Display, Listen(socket_)) != 0) {
        Fail("wl_display_add_socket_fd");
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        Fail("eventfd");
    }
    wake_ = wl_event_loop_add_fd(
        scene.Loop, wakeFd_, WL_EVENT_READABLE,
        [](int fd, std::uint32_t, void* self) {
            std::uint64_t count = 0;
            // Reading resets the counter to 0. Three writes before the loop wakes give one call
            // with a count of 3, so the queue is emptied below instead of taking one entry a call.
            if (read(fd, &count, sizeof count) < 0 && errno != EAGAIN) {
                Fail("read eventfd");
            }
            auto& compositor = *static_cast<TestCompositor*>(self);
            for (;;) {
                std::unique_lock lock(compositor.queue_->Lock);
                if (compositor.queue_->Work.empty()) {
                    return 0;
                }
                auto work = std::move(compositor.queue_->Work.front());
                compositor.queue_->Work.pop_front();
                // Released before the work runs, so that other threads can queue more meanwhile.
                lock.unlock();
                work.first(*compositor.scene_);
                // Wakes the caller waiting in Run. What the work captured by reference may be gone
                // after this, so the work must be done by now.
                work.second.set_value();
            }
        },
        this);
    // Started last, as the loop uses the display, the queue and the wake source at once.
    thread_ = std::thread([this] { Loop(); });
}

TestCompositor::~TestCompositor() {
    // The loop may be waiting without a time limit. Queued work both wakes it and clears the flag
    // on its own thread, so Loop sees the flag once dispatch returns.
    Run([this](compositor::Scene&) { queue_->Running = false; });
    thread_.join();
    // The handlers this runs, such as a surface's, still call into the scene, so the scene and its
    // display must be alive. The timer is looked at only afterwards.
    wl_display_destroy_clients(scene_->Display);
    wl_event_source_remove(wake_);
    if (scene_->RepaintTimer != nullptr) {
        wl_event_source_remove(scene_->RepaintTimer);
    }
    // The event sources are removed first because this destroys the loop they belong to.
    wl_display_destroy(scene_->Display);
    close(wakeFd_);
    std::error_code ignored;
    // The overload with an error code does not throw for a file it cannot remove, which matters in
    // a destructor.
    std::filesystem::remove_all(folder_, ignored);
}

void TestCompositor::Loop() {
    while (queue_->Running) {
        // Events sit in the clients' buffers until flushed. Without this, the wait below could
        // last for ever while a client waits for its answer.
        wl_display_flush_clients(scene_->Display);
        wl_event_loop_dispatch(scene_->Loop, -1);
    }
}

// Blocks the caller, so work may capture its locals by reference. Work must not call back into
// Run, as Scale or Shot do: the compositor's thread would wait for itself.
void TestCompositor::Run(const std::function<void(compositor::Scene&)>& work) const {
    std::future<void> done;
    {
        std::lock_guard lock(queue_->Lock);
        queue_->Work.emplace_back(work, std::promise<void>());
        // Taken under the lock, because the loop may remove the entry as soon as the lock is free.
        done = queue_->Work.back().second.get_future();
    }
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) != sizeof one) {
        Fail("write eventfd");
    }
    done.get();
}

std::vector<std::string> TestCompositor::ClientEnvironment() const {
    // Clients join the two into the path the constructor listens on: the folder, then wayland-0.
    return {std::string("WAYLAND_DISPLAY=") + SocketName, "XDG_RUNTIME_DIR=" + folder_.string()};
}

int TestCompositor::Scale() const {
    int scale = 1;
    // Asks the scene and not options_, which keeps the scale given at the start when SetScale
    // changes it.
    Run([&](compositor::Scene& scene) { scale = scene.Scale; });
    return scale;
}

void TestCompositor::SetScale(int scale) {
    Run([scale](compositor::Scene& scene) {
        scene.Scale = scale;
        // The pixel size follows the scale, so the picture is made anew before anything is
        // announced or composited at the new size.
        scene.Background.assign(
            static_cast<std::size_t>(scene.PixelWidth()) * static_cast<std::size_t>(scene.PixelHeight()), 0xFF808080u);
        compositor::AnnounceOutputScale(scene);
        compositor::DescribeCaptureBuffersAnew(scene, compositor::Redescription::CaptureFailsFirst);
        scene.Changed();
    });
}

void TestCompositor::Paint(const std::function<std::uint32_t(int x, int y)>& pixel) {
    // The pixel function runs on the compositor's thread, so it must not call this object's
    // methods that go through Run.
    Run([&](compositor::Scene& scene) {
        for (int y = 0; y < scene.PixelHeight(); ++y) {
            for (int x = 0; x < scene.PixelWidth(); ++x) {
                // Rows follow one another, and the alpha is forced to opaque: a returned
                // 0x12336699 is stored as 0xFF336699.
                scene.Background[static_cast<std::size_t>(y) * static_cast<std::size_t>(scene.PixelWidth()) +
                                 static_cast<std::size_t>(x)] = 0xFF000000u | (pixel(x, y) & 0xFFFFFFu);
            }
        }
        scene.Changed();
    });
}

Image TestCompositor::Shot() const {
    Image image;
    Run([&](compositor::Scene& scene) {
        image.Area = {0, 0, scene.PixelWidth(), scene.PixelHeight()};
        image.Pixels = scene.Composite();
    });
    // Drops the alpha, so colours compare with what Paint was given: 0x336699 is stored as
    // 0xFF336699 and read back as 0x336699. The image is the caller's own copy, so this needs no
    // Run.
    for (std::uint32_t& pixel : image.Pixels) {
        pixel &= 0xFFFFFFu;
    }
    return image;
}

Image TestCompositor::Beneath() const {
    Image image;
    Run([&](compositor::Scene& scene) {
        image.Area = {0, 0, scene.PixelWidth(), scene.PixelHeight()};
        // A copy, so a later Paint or SetScale leaves the returned image as it was.
        image.Pixels = scene.Background;
    });
    for (std::uint32_t& pixel : image.Pixels) {
        pixel &= 0xFFFFFFu;
    }
    return image;
}

void TestCompositor::AnswerCaptures(Captures captures) {
    Run([captures](compositor::Scene& scene) {
        // Fail is what remains at the end of the chain, so a new enumerator without a branch of
        // its own would act as Fail.
        scene.Captures = captures == Captures::Copy        ? compositor::CaptureAnswer::Copy
                         : captures == Captures::FirstOnly ? compositor::CaptureAnswer::FirstOnly
                         : captures == Captures::Never     ? compositor::CaptureAnswer::Never
                                                           : compositor::CaptureAnswer::Fail;
        scene.RepaintSoon();
    });
}

void TestCompositor::StopSessions() {
    // The qualified name reaches the namespace's function; unqualified, it would find this method.
    Run([](compositor::Scene& scene) { compositor::StopSessions(scene); });
}

void TestCompositor::DescribeBuffersAgain(UnderWay underWay) {
    const compositor::Redescription how = underWay == UnderWay::Waits ? compositor::Redescription::CaptureWaits
                                          : underWay == UnderWay::FailsFirst
                                              ? compositor::Redescription::CaptureFailsFirst
                                              : compositor::Redescription::CaptureFailsAfter;
    Run([how](compositor::Scene& scene) { compositor::DescribeCaptureBuffersAnew(scene, how); });
}

int TestCompositor::CapturesAsked() const {
    int asked = 0;
    // A snapshot: the loop goes on after Run returns, so the count may already have grown when the
    // caller sees it.
    Run([&](compositor::Scene& scene) { asked = scene.CapturesAsked; });
    return asked;
}

int TestCompositor::CapturesCopied() const {
    int copied = 0;
    Run([&](compositor::Scene& scene) { copied = scene.CapturesCopied; });
    return copied;
}

int TestCompositor::CaptureBuffers() const {
    int buffers = 0;
    Run([&](compositor::Scene& scene) { buffers = static_cast<int>(scene.CaptureBuffers.size()); });
    return buffers;
}

}  // namespace e2e
