#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/mask/Box.h"
#include "backends/overlay/Shower.h"
#include "backends/x11/connection/XObjects.h"
#include "backends/x11/modes/DiscWindow.h"
#include "backends/x11/modes/OverlayPlacement.h"
#include "backends/x11/window/RootEvents.h"

namespace x11 {

// The overlay on X: windows of the program's own above every other window,
// one for each group of shown pixels that lie together (a running disc, a
// disc left standing by an earlier launch), each the size of its group's
// box, showing only those pixels and taking no input, so every press goes to
// whatever lies beneath. What the server and the compositor hold and redraw
// follows the discs, not the screen.
class DiscWindows : public overlay::Shower {
public:
    // For a root of width x height. Throws EOSError with the X error when
    // the server refuses a window. failed hears, from the loop, that a
    // window another client destroyed cannot be made again.
    DiscWindows(Display* display, int width, int height, OverlayPlacement placement, overlay::ShowerFailed failed);
    DiscWindows(const DiscWindows&) = delete;
    DiscWindows& operator=(const DiscWindows&) = delete;
    ~DiscWindows() override;

    overlay::OverlayPicture Picture() const override;
    // Where alpha gives the form, clear where the disc is not; else the screen beneath,
    // which some compositors paint wherever they repaint a shaped window.
    overlay::OverlayPicture::Elsewhere Elsewhere() const override {
        return visual_.FormInAlpha ? overlay::OverlayPicture::Elsewhere::Clear
                                   : overlay::OverlayPicture::Elsewhere::Beneath;
    }
    // The windows of the groups within box drawn, moved and shaped anew.
    void Show(const overlay::OverlayPicture& picture, const mask::Box& box) override;
    void Hide() override;

private:
    // A run [Left, Right) of shown pixels in row Y, in root coordinates.
    struct Run {
        int Y;
        int Left;
        int Right;
    };
    struct Group {
        mask::Box Box;
        std::vector<Run> Runs;
    };
    static std::vector<Group> Groups(const std::vector<Run>& runs);

    // Shows the picture's pixels, none while hidden: each group in a window
    // of its own, drawn anew where it moved, grew or lies within changed;
    // windows no group needs are parked. Throws EOSError when a window
    // another client destroyed cannot be made again.
    void ShowWindows(const mask::Box& changed);
    // Answers an event of the root's: windows that show something go above
    // a window mapped or raised over them, and are shown again where another
    // client harmed one.
    void Watch(const XEvent& event);
    // Takes in an event of the connection; true when it harmed one of the
    // windows, which the next ShowWindows then undoes.
    bool Saw(const XEvent& event);
    XImage* ImageFor(const mask::Box& box);

    Display* display_;
    Window root_;
    int width_;
    int height_;
    std::uint32_t invert_;
    overlay::ShowerFailed failed_;
    OverlayVisual visual_;
    Stacking stacking_;
    std::optional<mask::Box> fixed_;
    std::vector<std::unique_ptr<DiscWindow>> windows_;
    const overlay::OverlayPicture* picture_ = nullptr;
    bool hidden_ = true;
    bool failedOnce_ = false;
    std::vector<Run> runs_;
    OwnedImage image_;
    std::vector<std::uint32_t> words_;
    std::vector<char> bytes_;
    std::vector<XRectangle> shape_;
    // Last: the windows' events end before the windows go.
    RootEvents::Subscription events_;
};

}  // namespace x11
