// The program on the tests' own compositor, which offers layer shell and the
// ext capture protocols but no wlr-screencopy, as COSMIC does.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Harness.h"
#include "harness/TestCompositorSession.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(ImageCapture, Smoke) {
    TestCompositorSession session;
    std::cerr << "primary " << session.Primary() << "\n";
    session.ClickSauron();
    std::this_thread::sleep_for(1s);
    for (auto& w : ViewableNamedWindows(session.X())) std::cerr << w.second << "\n";
    std::cerr << session.Program().StandardError();
}
