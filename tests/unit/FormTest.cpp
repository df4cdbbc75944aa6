// The stored form's event table as the platform delivers events, and the
// main block's course through the application object.
#include <string>

#include "DesktopFixture.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"

namespace {

using platform::TMouseButton;

// Presses go to the native window rather than straight to the form's methods, so a wrong or lost
// entry in the event table makes these tests fail.
class FormTest : public DesktopTest {
protected:
    // Looks the window up afresh on each call, so after MakeDesktop it gives the new desktop's
    // window. Don't keep the reference across such a change.
    memory::MemoryWindow& Native() { return *desktop->Windows.at(0); }
};

TEST_F(FormTest, PrimaryClickOnTheButtonLaunchesAndOtherButtonsOnItDoNothing) {
    desktop->ScriptRandom({75, 45, 4, 4});
    Native().Press(TMouseButton::mbRight, 50, 30);
    // Together with the press at 48 below and the client presses at 47 and 108 in the next test, x
    // = 107 pins the button's columns to 48 through 107, both included.
    Native().Press(TMouseButton::mbMiddle, 107, 43);
    // Not even a request for the screen may have happened, which is stricter than finding no disc
    // drawn.
    EXPECT_EQ(desktop->GetDCCalls, 0);
    Native().Press(TMouseButton::mbLeft, 48, 24);
    EXPECT_TRUE(window->Uhr.Enabled());
    EXPECT_TRUE(ScreenIs({{100, 70}}));
    Native().Press(TMouseButton::mbRight, 50, 30);
    EXPECT_TRUE(window->Uhr.Enabled()) << "a press on the button is never a stop";
}

TEST_F(FormTest, PressOnTheClientAreaStopsForAnyButtonAndModifier) {
    struct Press {
        TMouseButton button;
        int x, y;
        platform::TShiftState shift;
    };
    for (const Press& press : {Press{TMouseButton::mbLeft, 0, 0, {}}, Press{TMouseButton::mbRight, 47, 30, {}},
                               Press{TMouseButton::mbMiddle, 108, 30, {.Shift = true, .Ctrl = true}},
                               Press{TMouseButton::mbLeft, 167, 75, {.Alt = true}}}) {
        // Launches again for each press, because the press before has stopped the timer and the
        // check below would otherwise pass without any effect of its own.
        LaunchAt(100, 70, 1, 1);
        Native().Press(press.button, press.x, press.y, press.shift);
        EXPECT_FALSE(window->Uhr.Enabled()) << press.x << "," << press.y;
    }
}

TEST_F(FormTest, TimerTicksReachUhrTimerAndAFailedClickIsShownInABox) {
    LaunchAt(100, 70, 1, 0);
    desktop->Tick();
    EXPECT_EQ(window->State().DiscX, 101);

    // Through the window, a failed launch is shown in a box and goes no further.
    window->FormMouseDown(nullptr, TMouseButton::mbLeft, {}, 0, 0);
    // The window goes before its desktop is replaced, since destroying a window still releases the
    // screen it holds.
    window.reset();
    MakeDesktop(200, 150);
    desktop->FailNextGetDC(5);
    // The failure has to be caught on the way out of the click; the box then carries the code 5
    // given above.
    EXPECT_NO_THROW(Native().ClickButton());
    ASSERT_EQ(desktop->ErrorBoxes.size(), 1u);
    EXPECT_EQ(desktop->ErrorBoxes[0].Message, "Systemfehler.  Code: 5.\nFehler 5 des Speicherbildschirms.");
}

TEST_F(FormTest, EachLaunchLooksAtTheDesktopFirstAndOneItRefusesGoesNoFurther) {
    // The refusal's text must reach the box unchanged, and the count of zero GetDC calls shows
    // that the launch ended before asking for the screen.
    desktop->RefuseNextLook("Dieser Desktop zeigt keine Scheibe.");
    Native().ClickButton();
    EXPECT_EQ(desktop->Looks, 1);
    ASSERT_EQ(desktop->ErrorBoxes.size(), 1u);
    EXPECT_EQ(desktop->ErrorBoxes[0].Message, "Dieser Desktop zeigt keine Scheibe.");
    EXPECT_EQ(desktop->GetDCCalls, 0);
    EXPECT_FALSE(window->Uhr.Enabled());

    // The desktop changed before the next launch, which works on it as it is then.
    desktop->ReportScreenSize(400, 300);
    // The first scripted value becomes the centre after adding 25: 330 + 25 = 355, which fits the
    // newly reported width of 400.
    desktop->ScriptRandom({330, 230, 1, 1});
    Native().ClickButton();
    EXPECT_EQ(desktop->Looks, 2);
    EXPECT_EQ(window->State().DiscX, 355) << "the launch reads the size the look found";
    EXPECT_TRUE(window->Uhr.Enabled());
}

TEST(ApplicationTest, RunShowsTheWindowLoopsUntilClosedAndThenDestroysIt) {
    memory::Desktop& desktop = memory::Desktop::Reset(200, 150);
    bool shown = false;
    // Run calls this as its event loop, so everything inside happens while the window exists. The
    // state of Shown is copied out because the window is gone once Run returns.
    desktop.Session = [&](memory::MemoryWindow& window) {
        shown = window.Shown;
        EXPECT_EQ(window.Description.Caption, "Streicher");
        // Only the next request fails, so the first click gives the one box expected below and the
        // second click launches.
        desktop.FailNextGetDC(5);
        window.ClickButton();
        window.ClickButton();
        desktop.Tick();
        window.Press(TMouseButton::mbLeft, 5, 5);
    };
    TStreicher* form = nullptr;
    platform::TApplication application;
    application.Initialize();
    // CreateForm fills the pointer through a reference and keeps track of it: it is set before Run
    // and null again after the window's destruction.
    application.CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(desktop.RandomizeCalls, 1) << "created with the window";
    application.Run();
    EXPECT_TRUE(shown);
    ASSERT_EQ(desktop.ErrorBoxes.size(), 1u) << "the loop carried on after the first launch failed";
    EXPECT_EQ(desktop.OpenContexts(), 0) << "the window was destroyed and released the screen";
    EXPECT_TRUE(desktop.Windows.empty());
    EXPECT_EQ(form, nullptr) << "the reference outlived the window";
}

// Another program's words reach the box, at any length: a box shows the
// first thousand characters of a message and an ellipsis.
TEST(ApplicationTest, AMessageOfAnyLengthReachesTheBoxCutShortWithAnEllipsis) {
    constexpr std::size_t most = platform::TApplication::MostShownCharacters;
    // One character over the limit at two bytes each. With a limit of 1000 that is 2002 bytes, of
    // which 2000 must remain, so a limit counted in bytes would fail.
    const std::string umlauts = [] {
        std::string text;
        for (std::size_t i = 0; i < most + 1; ++i) {
            text += "\u00e4";
        }
        return text;
    }();
    struct Case {
        const char* Name;
        std::string Message;
        std::string Shown;
    };
    // The ellipsis comes on top of the limit, not out of it: a message of exactly the limit stays
    // whole, and one character more loses just that character.
    for (const Case& c : {
             Case{"as long as a box shows", std::string(most, 'x'), std::string(most, 'x')},
             Case{"one character longer", std::string(most + 1, 'x'), std::string(most, 'x') + "\u2026"},
             Case{"a hundred thousand", std::string(100000, 'x'), std::string(most, 'x') + "\u2026"},
             Case{"two bytes a character", umlauts, umlauts.substr(0, 2 * most) + "\u2026"},
         }) {
        SCOPED_TRACE(c.Name);
        // A fresh desktop for each case keeps the count of boxes at one.
        memory::Desktop& desktop = memory::Desktop::Reset(200, 150);
        platform::Application.Dispatch([&] { throw platform::Exception(c.Message); });
        ASSERT_EQ(desktop.ErrorBoxes.size(), 1u);
        EXPECT_EQ(desktop.ErrorBoxes[0].Message, c.Shown);
    }
}

}  // namespace
