// The one output, as wl_output and as xdg-output describe it: at 0,0, its
// logical size the screen Xwayland makes, its pixels Scale times as many
// along each side.
#include "compositor/Scene.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace e2e::compositor {
namespace {

// Shared by both descriptions, so that a client can match the wl_output with its xdg-output by
// name.
constexpr const char* OutputName = "TEST-1";

Scene& SceneOf(wl_resource* resource) {
    return *static_cast<Scene*>(wl_resource_get_user_data(resource));
}

void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

constexpr struct wl_output_interface OutputRequests = [] {
    struct wl_output_interface table{};
    table.release = DestroyResource;
    return table;
}();

// Keeps AnnounceOutputScale from sending events to a resource that is gone.
void OutputGone(wl_resource* resource) {
    SceneOf(resource).Outputs.remove(resource);
}

void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto& scene = *static_cast<Scene*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &OutputRequests, &scene, OutputGone);
    scene.Outputs.push_back(resource);
    // The physical size is in millimetres, at four pixels each, about 102 dots per inch: 1280
    // pixels are 320 mm.
    wl_output_send_geometry(resource, 0, 0, scene.OwnWidth() / 4, scene.OwnHeight() / 4, WL_OUTPUT_SUBPIXEL_UNKNOWN,
                            "streicher", "test", static_cast<std::int32_t>(scene.Transform));
    // The mode is in the output's own pixels, so a quarter turn swaps its sides: a 1280x720 screen
    // at scale 2 and turned by 90 degrees is 1440x2560. The rate is in millihertz, 60 Hz.
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, scene.OwnWidth(),
                        scene.OwnHeight(), 60000);
    // A client must not be sent events newer than the version it bound, hence the test before each
    // of these.
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) {
        wl_output_send_scale(resource, scene.Scale);
    }
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(resource, OutputName);
        wl_output_send_description(resource, "the test's screen");
    }
    // Comes last, as it tells the client that the description is complete.
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) {
        wl_output_send_done(resource);
    }
}

constexpr struct zxdg_output_v1_interface XdgOutputRequests = [] {
    struct zxdg_output_v1_interface table{};
    table.destroy = DestroyResource;
    return table;
}();

// The description is sent once, right after the object is made; the resource is not kept for later
// updates.
void XdgOutputManagerGetXdgOutput(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* output) {
    Scene& scene = SceneOf(resource);
    wl_resource* made = wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(resource), id);
    if (made == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(made, &XdgOutputRequests, &scene, nullptr);
    zxdg_output_v1_send_logical_position(made, 0, 0);
    // The logical size leaves out both scale and transform: with Scale 2, a width of 1280 here
    // stands beside a mode of 2560 pixels.
    zxdg_output_v1_send_logical_size(made, scene.Width, scene.Height);
    if (wl_resource_get_version(made) >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        zxdg_output_v1_send_name(made, OutputName);
        zxdg_output_v1_send_description(made, "the test's screen");
    }
    // From version 3 on, wl_output's done ends the description.
    if (wl_resource_get_version(made) >= 3) {
        // Sent on the output the client named, and only if that was bound at a version that knows
        // done.
        if (wl_resource_get_version(output) >= WL_OUTPUT_DONE_SINCE_VERSION) {
            wl_output_send_done(output);
        }
    } else {
        zxdg_output_v1_send_done(made);
    }
}

constexpr struct zxdg_output_manager_v1_interface XdgOutputManagerRequests = [] {
    struct zxdg_output_manager_v1_interface table{};
    table.destroy = DestroyResource;
    table.get_xdg_output = XdgOutputManagerGetXdgOutput;
    return table;
}();

void BindXdgOutputManager(wl_client* client, void* scene, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &XdgOutputManagerRequests, scene, nullptr);
}

}  // namespace

// Reads the scale from the scene, which must be set before the call. It sends wl_output events
// only: the logical size does not depend on the scale, and capture sessions hear of new buffers
// through DescribeCaptureBuffersAnew.
void AnnounceOutputScale(Scene& scene) {
    for (wl_resource* output : scene.Outputs) {
        wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, scene.OwnWidth(),
                            scene.OwnHeight(), 60000);
        if (wl_resource_get_version(output) >= WL_OUTPUT_SCALE_SINCE_VERSION) {
            wl_output_send_scale(output, scene.Scale);
        }
        if (wl_resource_get_version(output) >= WL_OUTPUT_DONE_SINCE_VERSION) {
            wl_output_send_done(output);
        }
    }
}

void AddOutputGlobals(Scene& scene) {
    // Offering xdg-output at 3 is what brings the wl_output done above into use; clients that bind
    // it lower get xdg-output's own done.
    wl_global_create(scene.Display, &wl_output_interface, 4, &scene, BindOutput);
    wl_global_create(scene.Display, &zxdg_output_manager_v1_interface, 3, &scene, BindXdgOutputManager);
}

}  // namespace e2e::compositor
