// Where a cast of the disc's neighbourhood stands. A box asked for again
// and again moves as the disc does, by one step a tick; the area cast
// around it is about three times its size along each side, stretched
// ahead of its motion, so that a new one can start while the old still
// holds the box.
#pragma once

#include "backends/mask/Box.h"

namespace screencast {

// How far a box moved since the one asked for before it.
struct Step {
    int X = 0;
    int Y = 0;
};

// The move from before to now, where now goes on from before (they
// overlap, as a moving disc's boxes do); else none.
Step StepBetween(const mask::Box& before, const mask::Box& now);

// How many ticks ahead a cast must hold the box: what a new cast takes to
// bring its first frame.
inline constexpr int TicksAhead = 2;
// How many ticks ahead an area stretches.
inline constexpr int TicksReached = 6;

// What a cast must hold now so that the box does not leave it before a new
// cast can take over: the box and where it goes in TicksAhead ticks,
// within monitor.
mask::Box Needed(const mask::Box& box, Step step, const mask::Box& monitor);

// The area to cast for box: the box and where it goes in TicksReached
// ticks, grown by half the box along each side and to three times the box
// at least along each axis, within monitor.
mask::Box AreaAround(const mask::Box& box, Step step, const mask::Box& monitor);

// Whether outer holds all of inner.
inline bool Holds(const mask::Box& outer, const mask::Box& inner) {
    return !inner.Empty() && outer.Intersected(inner) == inner;
}

}  // namespace screencast
