#include "backends/x11/modes/DiscWindows.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "backends/x11/modes/InvertingPixel.h"
#include "platform/SysUtils.h"

namespace x11 {
namespace {

// Boxes that touch, one pixel apart at most, or overlap.
bool Near(const mask::Box& a, const mask::Box& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

int Overlap(const mask::Box& a, const mask::Box& b) {
    const mask::Box both = a.Intersected(b);
    return both.Empty() ? 0 : both.Width() * both.Height();
}

// Where the windows stand over the whole root: a pixel beyond it on every
// side. A window of exactly a monitor's (or the root's) place and size is
// taken for a fullscreen one, and GNOME Shell hides its top bar for it.
mask::Box OverTheRootBox(int width, int height) {
    return {-1, -1, width + 1, height + 1};
}

}  // namespace

DiscWindows::DiscWindows(Display* display, int width, int height, OverlayPlacement placement,
                         overlay::ShowerFailed failed)
    : display_(display),
      root_(DefaultRootWindow(display)),
      width_(width),
      height_(height),
      invert_(static_cast<std::uint32_t>(
          InvertingPixel(DefaultVisual(display, DefaultScreen(display)), DefaultDepth(display, DefaultScreen(display))))),
      failed_(std::move(failed)),
      visual_(ChooseOverlayVisual(display)),
      stacking_(CompositorStacking(display)),
      fixed_(placement == OverlayPlacement::OverTheRoot ? std::optional<mask::Box>(OverTheRootBox(width, height))
                                                        : std::nullopt) {
    // Two windows from the start, mapped beside the screen long before a disc
    // needs them (where the compositor stacks as mapped, made only): one
    // shows the disc, the other takes over where it moves out.
    windows_.push_back(std::make_unique<DiscWindow>(display_, visual_, stacking_, fixed_));
    windows_.push_back(std::make_unique<DiscWindow>(display_, visual_, stacking_, fixed_));
    // Windows mapped or raised over the discs are answered by raising them again.
    events_ = RootEvents::Of(display).Subscribe(SubstructureNotifyMask, [this](const XEvent& event) { Watch(event); });
}

DiscWindows::~DiscWindows() = default;

overlay::OverlayPicture DiscWindows::Picture() const {
    return overlay::OverlayPicture({0, 0, width_, height_}, 1, invert_, visual_.Opaque);
}

void DiscWindows::Show(const overlay::OverlayPicture& picture, const mask::Box& changed) {
    picture_ = &picture;
    hidden_ = false;
    ShowWindows(changed.Intersected({0, 0, width_, height_}));
}

void DiscWindows::Hide() {
    hidden_ = true;
    ShowWindows({});
}

void DiscWindows::Watch(const XEvent& event) {
    if (failedOnce_) {
        return;
    }
    // Pop-ups (menus, tooltips, another overlay) come and go over it; a
    // window that stays is put beneath.
    const bool covered = (event.type == MapNotify && event.xmap.event == root_ && !event.xmap.override_redirect) ||
                         (event.type == ConfigureNotify && event.xconfigure.event == root_ &&
                          !event.xconfigure.override_redirect);
    // Unmapped, lowered, reshaped or destroyed by another client: shown again.
    const bool harmed = Saw(event);
    if (hidden_ || picture_ == nullptr) {
        return;
    }
    try {
        if (harmed) {
            ShowWindows({});
        } else if (covered) {
            for (const auto& window : windows_) {
                if (!window->Parked()) {
                    window->Raise();
                }
            }
        }
    } catch (const std::exception& error) {
        // A window cannot be made again: the overlay shows no more.
        failedOnce_ = true;
        failed_(error.what());
    }
}

bool DiscWindows::Saw(const XEvent& event) {
    if (event.type == MapNotify && event.xmap.event == root_ && event.xmap.override_redirect &&
        std::none_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w->Is(event.xmap.window); })) {
        for (const auto& window : windows_) {
            window->Overlaid();
        }
    }
    bool harmed = false;
    for (const auto& window : windows_) {
        if (window->Saw(event)) {
            harmed = harmed || window->Harmed();
        }
    }
    return harmed;
}

std::vector<DiscWindows::Group> DiscWindows::Groups(const std::vector<Run>& runs) {
    std::vector<Group> groups;
    for (const Run& run : runs) {
        const mask::Box box{run.Left, run.Y, run.Right, run.Y + 1};
        // The run joins every group it touches, and they join each other.
        Group joined{box, {run}};
        std::erase_if(groups, [&](Group& group) {
            if (!Near(group.Box, box)) {
                return false;
            }
            joined.Box = joined.Box.United(group.Box);
            joined.Runs.insert(joined.Runs.end(), group.Runs.begin(), group.Runs.end());
            return true;
        });
        groups.push_back(std::move(joined));
    }
    for (Group& group : groups) {
        std::sort(group.Runs.begin(), group.Runs.end(), [](const Run& a, const Run& b) {
            return a.Y != b.Y ? a.Y < b.Y : a.Left < b.Left;
        });
    }
    return groups;
}

void DiscWindows::ShowWindows(const mask::Box& changed) {
    runs_.clear();
    if (!hidden_ && picture_ != nullptr) {
        picture_->ShownRuns(picture_->Bounds(), [&](int y, int left, int right) { runs_.push_back({y, left, right}); });
    }
    const std::vector<Group> groups = Groups(runs_);
    std::vector<DiscWindow*> free;
    for (const auto& window : windows_) {
        free.push_back(window.get());
    }
    for (const Group& group : groups) {
        // The window that showed most of this group before, else a parked one.
        auto best = std::max_element(free.begin(), free.end(), [&](DiscWindow* a, DiscWindow* b) {
            return Overlap(a->Shows(), group.Box) < Overlap(b->Shows(), group.Box);
        });
        DiscWindow* window = best != free.end() ? *best : nullptr;
        if (window != nullptr && !window->Holds(group.Box) && !window->Parked()) {
            // It would have to move: it goes beside the screen at once (mutter,
            // muffin, marco, compiz and xcompmgr follow a window that moves,
            // not one whose shape alone empties), and a parked one takes
            // over, so that no picture is ever seen moved.
            window->Park();
            const auto parked =
                std::find_if(free.begin(), free.end(), [&](DiscWindow* w) { return w->Parked() && w != window; });
            window = parked != free.end() ? *parked : nullptr;
        }
        if (window != nullptr) {
            std::erase(free, window);
        } else {
            windows_.push_back(std::make_unique<DiscWindow>(display_, visual_, stacking_, fixed_));
            window = windows_.back().get();
        }
        const bool stays = window->Shows() == group.Box && !window->Harmed() &&
                           group.Box.Intersected(changed).Empty();
        if (stays) {
            continue;
        }
        shape_.clear();
        for (const Run& run : group.Runs) {
            shape_.push_back({static_cast<short>(run.Left - group.Box.Left), static_cast<short>(run.Y - group.Box.Top),
                              static_cast<unsigned short>(run.Right - run.Left), 1});
        }
        XImage* image = ImageFor(group.Box);
        picture_->Draw({words_.data(), group.Box.Width(), group.Box.Height(),
                        static_cast<std::size_t>(group.Box.Width()), false},
                       group.Box, Elsewhere());
        if (image->data != reinterpret_cast<char*>(words_.data())) {
            for (int y = 0; y < group.Box.Height(); ++y) {
                for (int x = 0; x < group.Box.Width(); ++x) {
                    XPutPixel(image, x, y, words_[static_cast<std::size_t>(y * group.Box.Width() + x)]);
                }
            }
        }
        window->Show(group.Box, image, shape_);
    }
    for (DiscWindow* window : free) {
        if (!window->Parked() || window->Harmed()) {
            window->Park();
        }
    }
    XFlush(display_);
}

XImage* DiscWindows::ImageFor(const mask::Box& box) {
    const auto pixels = static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Height());
    words_.resize(std::max(words_.size(), pixels));
    // The image's pixels are the program's words or bytes, not its own.
    image_ = OwnedImage(XCreateImage(display_, visual_.Kind, static_cast<unsigned>(visual_.Depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(box.Width()), static_cast<unsigned>(box.Height()), 32, 0),
                        {.SharedPixels = true});
    if (!image_) {
        throw platform::EOSError(BadAlloc);
    }
    if (image_->bits_per_pixel == 32 && image_->bytes_per_line == box.Width() * 4) {
        image_->data = reinterpret_cast<char*>(words_.data());
    } else {
        // Fewer bits a pixel (an 8-bit screen): the image gets bytes of its own.
        bytes_.resize(static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(box.Height()));
        image_->data = bytes_.data();
    }
    return image_.get();
}

}  // namespace x11
