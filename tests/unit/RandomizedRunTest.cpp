// Many random launches, ticks and stops over random screen sizes, checked
// against a model of the disc run kept apart from the program: its states,
// its arithmetic in 64 bits, and the discs it expects on the screen.
#include <random>

#include "DesktopFixture.h"
#include "platform/SysUtils.h"

namespace {

struct Model {
    bool surface = false;
    bool running = false;
    std::int64_t x = 0, y = 0, stepX = 0, stepY = 0, width = 0, height = 0;
    Discs shown;  // every disc on the screen, in the order drawn

    void Toggle(std::int64_t cx, std::int64_t cy) {
        const std::pair<int, int> disc{static_cast<int>(cx), static_cast<int>(cy)};
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            if (*it == disc) {
                shown.erase(it);
                return;
            }
        }
        shown.push_back(disc);
    }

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

class RandomizedRunTest : public DesktopTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomizedRunTest, FollowsTheModel) {
    std::mt19937 random(GetParam());
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    for (int round = 0; round < 20; ++round) {
        MakeDesktop(pick(1, 90), pick(1, 70));
        // Half the rounds report a screen far bigger than the pixels kept.
        const int width = pick(0, 1) ? pick(1, 32767) : desktop->Screen.Width();
        const int height = pick(0, 1) ? pick(1, 32767) : desktop->Screen.Height();
        desktop->ReportScreenSize(width, height);
        Model model;

        for (int event = 0; event < 300; ++event) {
            const int kind = pick(0, 99);
            if (kind < 10) {
                const int r[4] = {pick(0, std::max(0, width - 51)), pick(0, std::max(0, height - 51)), pick(0, 29),
                                  pick(0, 29)};
                const bool failSurface = !model.surface && pick(0, 9) == 0;
                const bool refuseTimer = pick(0, 9) == 0;
                if (width > 50) {
                    desktop->ScriptRandom({r[0]});
                }
                if (height > 50) {
                    desktop->ScriptRandom({r[1]});
                }
                desktop->ScriptRandom({r[2], r[3]});
                if (failSurface) {
                    desktop->FailNextGetDC(5);
                }
                desktop->RefuseTimers = refuseTimer;
                model.width = width;
                model.height = height;
                if (failSurface) {
                    EXPECT_THROW(window->SauronClick(nullptr), platform::EOSError);
                    desktop->ClearRandomScript();
                    desktop->RefuseTimers = false;
                } else {
                    model.surface = true;
                    model.x = (width > 50 ? r[0] : 0) + 25;
                    model.y = (height > 50 ? r[1] : 0) + 25;
                    model.stepX = r[2] - 4;
                    model.stepY = r[3] - 4;
                    model.Toggle(model.x, model.y);
                    if (refuseTimer && !model.running) {
                        EXPECT_THROW(window->SauronClick(nullptr), platform::EOutOfResources);
                    } else {
                        window->SauronClick(nullptr);
                        model.running = true;
                    }
                    desktop->RefuseTimers = false;
                }
            } else if (kind < 15) {
                Stop();
                model.running = false;
                if (model.surface) {
                    model.Toggle(model.x, model.y);
                }
            } else {
                desktop->Tick();
                if (model.running) {
                    model.Toggle(model.x, model.y);
                    model.x += model.stepX;
                    model.y += model.stepY;
                    Model::Bounce(model.x, model.stepX, model.width);
                    Model::Bounce(model.y, model.stepY, model.height);
                    model.Toggle(model.x, model.y);
                    ASSERT_GE(model.x, 31);
                    ASSERT_LE(model.x, std::max<std::int64_t>(31, model.width - 31));
                }
            }
            ASSERT_EQ(window->Uhr.Enabled(), model.running);
            ASSERT_EQ(window->SurfaceOpen(), model.surface);
            ASSERT_EQ(window->DiscCentreX(), model.x);
            ASSERT_EQ(window->DiscCentreY(), model.y);
            ASSERT_EQ(window->VelocityX(), model.stepX);
            ASSERT_EQ(window->VelocityY(), model.stepY);
            ASSERT_TRUE(ScreenIs(model.shown)) << "round " << round << " event " << event;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomizedRunTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
