// A million random launches, ticks, stops and window destructions, with the
// platform failing now and then, over random screen sizes; checked after every
// event against a model kept apart from the program: the state table, the disc
// arithmetic in 64 bits, and a screen of its own on which it XORs the discs it
// expects.
#include <array>
#include <random>

#include "DesktopFixture.h"
#include "platform/SysUtils.h"

namespace {

// What the model expects of the window. Idle has no open surface, and the other three do. Running
// is the one state with the timer on; the two stopped states differ in whether the disc is on the
// screen.
enum class State { Idle, Running, StoppedHidden, StoppedShown };

// The pixels the disc inverts, as offsets from its centre.
const std::vector<std::pair<int, int>>& DiscInterior() {
    // Worked out on the first call and kept, since every XorDisc walks it. The ranges are
    // half-open, -30 to 29, so the disc fits a box of 60 by 60 pixels.
    static const auto interior = [] {
        std::vector<std::pair<int, int>> offsets;
        for (int dy = -30; dy < 30; ++dy) {
            for (int dx = -30; dx < 30; ++dx) {
                if (InDisc(0, 0, dx, dy) && !OnDiscOutline(0, 0, dx, dy)) {
                    offsets.emplace_back(dx, dy);
                }
            }
        }
        return offsets;
    }();
    return interior;
}

// x and y are the disc's centre. width and height are the reported screen size, which can be far
// larger than the pixels held in screen.
struct Model {
    State state = State::Idle;
    std::int64_t x = 0, y = 0, stepX = 0, stepY = 0, width = 0, height = 0;
    memory::MemoryScreen screen{0, 0};

    // Drawing twice at one place restores the pixels, so the same call shows and hides the disc.
    // The clipping is needed because the centre may lie near an edge or far outside the pixels
    // kept.
    void XorDisc() {
        for (auto [dx, dy] : DiscInterior()) {
            const std::int64_t px = x + dx;
            const std::int64_t py = y + dy;
            if (px >= 0 && py >= 0 && px < screen.Width() && py < screen.Height()) {
                screen.Set(static_cast<int>(px), static_cast<int>(py),
                           screen.At(static_cast<int>(px), static_cast<int>(py)) ^ 0xFFFFFFu);
            }
        }
    }

    // The far wall is tested before the near one, and the order decides the result on small
    // extents. With extent 100, position 85 and step 25 become 69 and -25. With extent 40,
    // position 35 goes to 9 and then to 31, and the step is reversed twice and so keeps its sign.
    static void Bounce(std::int64_t& position, std::int64_t& step, std::int64_t extent) {
        if (position > extent - 31) {
            position = extent - 31;
            step = -step;
        }
        if (position < 31) {
            position = 31;
            step = -step;
        }
    }
};

class RandomizedRunTest : public DesktopTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // Each seed gives one fixed sequence of events on a given standard library, so a failure can
    // be repeated.
    std::mt19937 random{GetParam()};
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool OneIn(int n) { return Pick(1, n) == 1; }

    // Plans the launch, scripts its random numbers and failures, then moves the model along with
    // the window. A launch while a disc is shown does not erase the old one: the model XORs only
    // the new place.
    void LaunchEvent(Model& model, int width, int height) {
        // A braced list is evaluated from left to right, which keeps the draws in a fixed order.
        // The upper bound of 51 less than the size puts the centre at 25 to width - 26.
        const std::array<int, 4> r = {Pick(0, std::max(0, width - 51)), Pick(0, std::max(0, height - 51)),
                                      Pick(0, 29), Pick(0, 29)};
        const bool failSurface = model.state == State::Idle && OneIn(8);
        desktop->RefuseTimers = OneIn(8);
        // A screen of 50 pixels or less takes no random number for that axis and starts at 25.
        // Scripting one anyway would shift the numbers meant for the steps.
        if (width > 50) {
            desktop->ScriptRandom({r[0]});
        }
        if (height > 50) {
            desktop->ScriptRandom({r[1]});
        }
        desktop->ScriptRandom({r[2], r[3]});
        if (failSurface) {
            desktop->FailNextGetDC(static_cast<std::uint32_t>(Pick(0, 20)));
        }
        model.width = width;
        model.height = height;
        if (failSurface) {
            EXPECT_THROW(window->SauronClick(nullptr), platform::EOSError);
            // Whatever the failed launch left in the script must go, or the next launch would
            // start with it.
            desktop->ClearRandomScript();
        } else {
            // The start may be nearer the edge than the 31 that Bounce allows; the first tick
            // corrects that.
            model.x = (width > 50 ? r[0] : 0) + 25;
            model.y = (height > 50 ? r[1] : 0) + 25;
            // The steps run from -4 to 25, zero included.
            model.stepX = r[2] - 4;
            model.stepY = r[3] - 4;
            model.XorDisc();
            // A refused timer matters only when none is running yet. The disc is drawn before the
            // timer is asked for, so after the exception it stays visible with the surface open.
            if (desktop->RefuseTimers && model.state != State::Running) {
                EXPECT_THROW(window->SauronClick(nullptr), platform::EOutOfResources);
                model.state = State::StoppedShown;
            } else {
                window->SauronClick(nullptr);
                model.state = State::Running;
            }
        }
        desktop->RefuseTimers = false;
    }

    // Ticks are sent in every state; unless the model is Running, the checks after the event
    // expect nothing to have changed.
    void TickEvent(Model& model) {
        desktop->Tick();
        if (model.state != State::Running) {
            return;
        }
        // Erases at the old centre, so it has to come before the move.
        model.XorDisc();
        model.x += model.stepX;
        model.y += model.stepY;
        Model::Bounce(model.x, model.stepX, model.width);
        Model::Bounce(model.y, model.stepY, model.height);
        model.XorDisc();
        ASSERT_GE(model.x, 31);
        // On a screen narrower than 62 pixels the limits cross and the centre is held at 31.
        ASSERT_LE(model.x, std::max<std::int64_t>(31, model.width - 31));
        ASSERT_GE(model.y, 31);
        ASSERT_LE(model.y, std::max<std::int64_t>(31, model.height - 31));
    }

    void StopEvent(Model& model) {
        Stop();
        switch (model.state) {
        case State::Idle:
            return;
        case State::Running:
        case State::StoppedShown:
            model.state = State::StoppedHidden;
            break;
        case State::StoppedHidden:
            model.state = State::StoppedShown;
            break;
        }
        // Each of the three transitions flips the disc's visibility, so one XOR serves them all.
        model.XorDisc();
    }

    // The window goes and a new one comes; whatever was shown stays on the screen.
    void DestroyEvent(Model& model) {
        // A failing release is planned only while a surface is open, as Idle has nothing to
        // release.
        const bool failRelease = model.state != State::Idle && OneIn(4);
        if (failRelease) {
            desktop->FailNextReleaseDC(6);
        }
        const int contextsBefore = desktop->OpenContexts();
        const std::size_t boxesBefore = desktop->ErrorBoxes.size();
        window.reset();
        EXPECT_EQ(desktop->RunningTimers(), 0);
        // A failed release is reported in one error box, and its context remains counted as open.
        EXPECT_EQ(desktop->ErrorBoxes.size(), boxesBefore + (failRelease ? 1 : 0));
        EXPECT_EQ(desktop->OpenContexts(),
                  contextsBefore - (model.state != State::Idle && !failRelease ? 1 : 0));
        window = std::make_unique<TStreicher>();
        // Copied out first, because resetting the model also clears its screen.
        const memory::MemoryScreen kept = model.screen;
        model = Model{};
        model.screen = kept;
    }
};

TEST_P(RandomizedRunTest, FollowsTheModelForAMillionEvents) {
    constexpr int Rounds = 250;
    // 1000 events in each of 250 rounds for each of four seeds make the million.
    constexpr int EventsPerRound = 1'000'000 / 4 / Rounds;
    for (int round = 0; round < Rounds; ++round) {
        MakeDesktop(Pick(1, 90), Pick(1, 70));
        // Half the rounds report a screen far bigger than the pixels kept.
        const int width = OneIn(2) ? Pick(1, 32767) : desktop->Screen.Width();
        const int height = OneIn(2) ? Pick(1, 32767) : desktop->Screen.Height();
        desktop->ReportScreenSize(width, height);
        Model model;
        model.screen = desktop->Screen;

        for (int event = 0; event < EventsPerRound; ++event) {
            // Out of 1000 events about 60 are launches, 60 stops and 5 window destructions; the
            // rest are ticks.
            const int kind = Pick(0, 999);
            if (kind < 60) {
                LaunchEvent(model, width, height);
            } else if (kind < 120) {
                StopEvent(model);
            } else if (kind < 125) {
                DestroyEvent(model);
            } else {
                TickEvent(model);
            }
            // An ASSERT inside a helper leaves only that helper, so the test has to stop here
            // itself.
            if (HasFatalFailure()) {
                return;
            }
            const bool open = model.state != State::Idle;
            ASSERT_EQ(window->Uhr.Enabled(), model.state == State::Running) << "round " << round << " event " << event;
            ASSERT_EQ(window->SurfaceOpen(), open);
            // While Idle, position and steps are expected to be zero, even after a launch that
            // failed to get its surface.
            ASSERT_EQ(window->State().DiscX, model.x);
            ASSERT_EQ(window->State().DiscY, model.y);
            ASSERT_EQ(window->State().StepX, model.stepX);
            ASSERT_EQ(window->State().StepY, model.stepY);
            ASSERT_TRUE(desktop->Screen.Pixels() == model.screen.Pixels()) << "round " << round << " event " << event;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomizedRunTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
