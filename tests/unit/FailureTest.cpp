// What each failure of the platform leaves behind: the exception and its
// text, the fields, the timer and the screen.
#include "DesktopFixture.h"
#include "Thrown.h"
#include "platform/SysUtils.h"

namespace {

using platform::EOSError;
using platform::EOutOfResources;

class FailureTest : public DesktopTest {};

TEST_F(FailureTest, SurfaceThatCannotBeOpenedEndsTheLaunchAndALaterLaunchRetries) {
    desktop->FailNextGetDC(8);
    // The failed launch ends before it draws any number, so these four stay queued for the launch
    // further down. That one uses the first two for its position, 10 + 25 = 35 each way.
    desktop->ScriptRandom({10, 10, 10, 10});
    const auto error = Thrown<EOSError>([&] { window->SauronClick(nullptr); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorCode(), 8u);
    EXPECT_STREQ(error->what(), "Systemfehler.  Code: 8.\nFehler 8 des Speicherbildschirms.");
    EXPECT_FALSE(window->SurfaceOpen());
    EXPECT_EQ(window->State().ScreenWidth, 200) << "the size is read before the surface is opened";
    EXPECT_EQ(window->State().DiscX, 0);
    EXPECT_EQ(window->State().StepX, 0);
    EXPECT_FALSE(window->Uhr.Enabled());
    EXPECT_TRUE(desktop->RandomRanges.empty());
    EXPECT_TRUE(ScreenIs({}));

    window->SauronClick(nullptr);
    EXPECT_TRUE(window->SurfaceOpen());
    EXPECT_TRUE(ScreenIs({{35, 35}}));
    EXPECT_TRUE(window->Uhr.Enabled());
}

TEST_F(FailureTest, FailureWithoutACodeHasTheGenericText) {
    desktop->FailNextGetDC(0);
    const auto error = Thrown<EOSError>([&] { window->SauronClick(nullptr); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorCode(), 0u);
    // Without a code there is no number or system message to quote, so the text is a fixed
    // sentence and not the "Code:" form.
    EXPECT_STREQ(error->what(), "Ein Aufruf einer Betriebssystemfunktion ist fehlgeschlagen");
}

TEST_F(FailureTest, LaterLaunchReusesTheOpenSurfaceSoAFailingGetDCIsNeverAsked) {
    LaunchAt(100, 70, 2, 0);
    Stop();
    Stop();
    // A later launch reuses the open surface, so a failing GetDC is never asked.
    desktop->FailNextGetDC(8);
    // If this launch asked for a surface again, the failure set up above would throw out of it and
    // fail the test, besides raising the count.
    LaunchAt(60, 60, 0, 0);
    EXPECT_EQ(desktop->GetDCCalls, 1);
}

TEST_F(FailureTest, TimerThatCannotStartLeavesTheDiscStillAndALaterLaunchWorks) {
    desktop->RefuseTimers = true;
    // Gives the disc (75 + 25, 45 + 25) = (100, 70) and the steps 9 - 4 = 5. The launch sets these
    // and draws the disc before it starts the timer, so they outlast the exception.
    desktop->ScriptRandom({75, 45, 9, 9});
    const auto error = Thrown<EOutOfResources>([&] { window->SauronClick(nullptr); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "Nicht genügend Timer verfügbar");
    EXPECT_FALSE(window->Uhr.Enabled());
    EXPECT_TRUE(ScreenIs({{100, 70}}));
    EXPECT_EQ(window->State().DiscX, 100);
    EXPECT_EQ(window->State().StepX, 5);

    desktop->RefuseTimers = false;
    LaunchAt(60, 60, 1, 1);
    EXPECT_TRUE(window->Uhr.Enabled());
    desktop->Tick();
    // The disc of the failed launch is treated like that of any earlier run: it stays where it
    // was, and the tick moves only the new one from (60, 60) to (61, 61).
    EXPECT_TRUE(ScreenIs({{100, 70}, {61, 61}}));
}

// A context whose release failed may be gone all the same, and the report of
// the failure runs the message loop: nothing may draw on it afterwards.
TEST_F(FailureTest, ReleaseThatFailsRaisesFromTheFinishAndLeavesNoSurfaceForTheTicks) {
    LaunchAt(100, 70, 3, 2);
    desktop->FailNextReleaseDC(6);
    // FormDestroy is called directly so that the exception reaches the test. When the window
    // itself is destroyed, the same failure ends in an error box, as the next test shows.
    const auto error = Thrown<EOSError>([&] { window->FormDestroy(nullptr); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorCode(), 6u);
    EXPECT_STREQ(error->what(), "Systemfehler.  Code: 6.\nFehler 6 des Speicherbildschirms.");
    EXPECT_FALSE(window->SurfaceOpen()) << "the canvas outlives the failed release";
    EXPECT_FALSE(window->Uhr.Enabled());
    // The disc had a step of 3, so a tick that still ran would put DiscX at 103 and change the
    // screen.
    desktop->Tick();
    EXPECT_TRUE(ScreenIs({{100, 70}})) << "a tick drew after the failed release";
    EXPECT_EQ(window->State().DiscX, 100);
}

TEST_F(FailureTest, ReleaseThatFailsWhileTheWindowIsDestroyedIsReportedAndDestructionCompletes) {
    LaunchAt(100, 70, 0, 0);
    desktop->FailNextReleaseDC(6);
    // An exception must not leave a destructor, so the failure is reported as a box and the rest
    // of the destruction goes on: the timer ends and the window leaves the desktop's list.
    window.reset();
    ASSERT_EQ(desktop->ErrorBoxes.size(), 1u);
    EXPECT_EQ(desktop->ErrorBoxes[0].Title, "streicher");
    EXPECT_EQ(desktop->ErrorBoxes[0].Message, "Systemfehler.  Code: 6.\nFehler 6 des Speicherbildschirms.");
    EXPECT_EQ(desktop->RunningTimers(), 0);
    EXPECT_TRUE(desktop->Windows.empty());
}

}  // namespace
