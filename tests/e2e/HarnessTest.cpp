// The harness's own promise: no call of a test's on its X server waits for
// ever, whatever holds the server.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "harness/Eventually.h"
#include "harness/Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

}  // namespace

// A client that grabs the server and goes quiet, as a compositor stuck inside
// a grab does, leaves every other client waiting: the server is ended.
TEST(Harness, AServerHeldGrabbedIsEndedWithinSeconds) {
    XvfbServer server({320, 240});
    const std::unique_ptr<xcb_connection_t, Disconnect> holder(xcb_connect(server.DisplayName().c_str(), nullptr));
    ASSERT_EQ(xcb_connection_has_error(holder.get()), 0);
    xcb_grab_server(holder.get());
    // The grab holds once a request after it is answered.
    std::free(xcb_get_input_focus_reply(holder.get(), xcb_get_input_focus(holder.get()), nullptr));
    EXPECT_TRUE(Eventually([&] { return !server.Running(); }, 20s)) << "the server held grabbed still runs";
}
