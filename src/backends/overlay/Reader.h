// Where the pixels beneath the disc come from: the X root, a compositor's
// screen copy, a desktop's screenshot or screen cast service. A reader is
// asked for a box and answers later, through the event loop; nothing in a
// tick waits for it.
#pragma once

#include <functional>
#include <string>

#include "backends/mask/Box.h"
#include "backends/overlay/PixelRows.h"

namespace overlay {

// One answer: the pixels the screen showed in Area (the mask's coordinates),
// at whatever size the screen has them there (an output scaled by 2 gives
// twice as many along each side). They may include the program's own pixels
// where it shows the disc; the picture of what lies beneath knows that.
// The pixels are valid only during the call that hands them over.
struct Read {
    mask::Box Area;
    PixelRows Pixels;
};

// What a reader tells its owner, always from the event loop, never from
// within Request, and what it may ask of it.
struct ReaderEvents {
    std::function<void(const Read&)> Arrived;
    // The reader can read no more: the reason in one line, in the program's
    // words. It is told once; the reader stays quiet after it.
    std::function<void(const std::string& reason)> Failed;
    // What lies beneath changed within box (the mask's coordinates): told by
    // a reader that can tell (TellsChanges), never for the program's own
    // overlay.
    std::function<void(const mask::Box& box)> Changed = [](const mask::Box&) {};
    // The screen's pixels along each side of one of the mask's, as the owner
    // knows them now: a read of a box has at most that many times its
    // pixels along each side.
    std::function<int()> Scale = [] { return 1; };
};

class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    virtual ~Reader() = default;

    // Asks for the pixels of box, in the mask's coordinates. Never waits.
    // Asked only while no read is under way: once the reader is made, and
    // then after each answer, from within Arrived as well.
    virtual void Request(const mask::Box& box) = 0;
    // Whether the reader tells, through Changed, wherever what lies beneath
    // changes; else only a fresh look at the screen can say.
    virtual bool TellsChanges() const { return false; }
};

}  // namespace overlay
