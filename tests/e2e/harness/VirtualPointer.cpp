/*
 * Drives the left button and position of a pointer in a running compositor over a Wayland
 * connection of its own. The constructor finds the socket in the compositor's client environment
 * and binds the pointer interfaces the registry announces, throwing when there are none. MoveTo
 * and Click use the fake input where one was bound and the wlr pointer otherwise. Both end in a
 * roundtrip, so the compositor has processed the requests by the time they return.
 */
#include "harness/VirtualPointer.h"

#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

constexpr std::uint32_t LeftButton = 0x110;  // BTN_LEFT

// Filled by RegistryGlobal during the constructor's first roundtrip; a member stays null when its
// global is not announced.
struct Devices {
    zwlr_virtual_pointer_manager_v1* Manager = nullptr;
    org_kde_kwin_fake_input* FakeInput = nullptr;
};

// Called once for each global announced, with the constructor's Devices as self. The versions
// bound are fixed at 1 and 3, since binding above what the compositor offers is a protocol error
// that ends the connection.
void RegistryGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    auto* devices = static_cast<Devices*>(self);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        devices->Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
        // Absolute motion came with version 3.
        devices->FakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
    }
}
// Empty but needed: libwayland aborts when an event arrives whose listener entry is null.
void RegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}

}  // namespace

VirtualPointer::VirtualPointer(const HeadlessCompositor& compositor) : output_(compositor.Output()) {
    std::string socket;
    for (const std::string& assignment : compositor.ClientEnvironment()) {
        // rfind from position 0 can only match at the start, so this tests for a prefix.
        if (assignment.rfind("WAYLAND_DISPLAY=", 0) == 0) {
            socket = assignment.substr(std::strlen("WAYLAND_DISPLAY="));
        }
    }
    display_ = wl_display_connect(socket.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the compositor at " + socket);
    }
    // Static because libwayland keeps the pointer to the table instead of copying it.
    static constexpr wl_registry_listener events = [] {
        wl_registry_listener table{};
        table.global = RegistryGlobal;
        table.global_remove = RegistryGlobalRemove;
        return table;
    }();
    registry_ = wl_display_get_registry(display_);
    Devices devices;
    wl_registry_add_listener(registry_, &events, &devices);
    // The announcements arrive before the roundtrip's answer, so devices is filled when this
    // returns.
    wl_display_roundtrip(display_);
    manager_ = devices.Manager;
    fakeInput_ = devices.FakeInput;
    if (manager_ != nullptr) {
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
    } else if (fakeInput_ != nullptr) {
        // KWin's protocol wants a client to name itself and its reason before it sends input.
        org_kde_kwin_fake_input_authenticate(fakeInput_, "Streicher tests", "judging the disc");
    } else {
        throw std::runtime_error("the compositor offers no virtual pointers");
    }
    wl_display_roundtrip(display_);
}

// The proxies go before the connection they belong to, and the pointer before its manager.
VirtualPointer::~VirtualPointer() {
    if (pointer_ != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer_);
    }
    if (manager_ != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(manager_);
    }
    if (fakeInput_ != nullptr) {
        org_kde_kwin_fake_input_destroy(fakeInput_);
    }
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void VirtualPointer::MoveTo(Point at) {
    if (fakeInput_ != nullptr) {
        // KWin's Xwayland rounds the position: a pixel's centre would land on
        // its neighbour.
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, wl_fixed_from_int(at.X),
                                                        wl_fixed_from_int(at.Y));
        if (wl_display_roundtrip(display_) < 0) {
            throw std::runtime_error("the fake input's connection failed");
        }
        return;
    }
    // Position and extent are both doubled to express half pixels: x = 100 on a width of 1280 is
    // sent as 201 of 2560, which is 100.5.
    const auto width = static_cast<std::uint32_t>(output_.Width);
    const auto height = static_cast<std::uint32_t>(output_.Height);
    // A pixel's centre, so that rounding cannot land on its neighbour.
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, 0, static_cast<std::uint32_t>(at.X) * 2 + 1,
                                            static_cast<std::uint32_t>(at.Y) * 2 + 1, width * 2, height * 2);
    // The frame closes the group of pointer events; a compositor may hold the motion back until it
    // comes.
    zwlr_virtual_pointer_v1_frame(pointer_);
    if (wl_display_roundtrip(display_) < 0) {
        throw std::runtime_error("the virtual pointer's connection failed");
    }
}

void VirtualPointer::Click() {
    if (fakeInput_ != nullptr) {
        org_kde_kwin_fake_input_button(fakeInput_, LeftButton, 1);
        org_kde_kwin_fake_input_button(fakeInput_, LeftButton, 0);
        if (wl_display_roundtrip(display_) < 0) {
            throw std::runtime_error("the fake input's connection failed");
        }
        return;
    }
    // The second argument is a time in milliseconds; 1 and 2 keep the release after the press.
    // Each has its own frame, so they count as separate events.
    zwlr_virtual_pointer_v1_button(pointer_, 1, LeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    zwlr_virtual_pointer_v1_button(pointer_, 2, LeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    if (wl_display_roundtrip(display_) < 0) {
        throw std::runtime_error("the virtual pointer's connection failed");
    }
}

}  // namespace e2e
