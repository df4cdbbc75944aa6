/*
 * Finds a node in PipeWire's registry, collects the formats it offers and reports when none of
 * them can be read. Control runs through PipeWire's callbacks: Global binds the node and asks for
 * its formats, Param notes each one, and Done, once the answers are through, has Judge decide from
 * fits_ and offered_. The core must outlive the object, since its listener and proxies hang on it.
 */
#include "backends/screencast/NodeFormats.h"

#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/screencast/FrameFormat.h"
#include "backends/screencast/Texts.h"

namespace screencast {

NodeFormats::NodeFormats(pw_core* core, std::uint32_t node, std::function<void(const std::string&)> unfit)
    : core_(core), node_(node), unfit_(std::move(unfit)) {
    static constexpr pw_registry_events registryEvents = [] {
        pw_registry_events table{};
        table.version = PW_VERSION_REGISTRY_EVENTS;
        table.global = Global;
        return table;
    }();
    static constexpr pw_core_events coreEvents = [] {
        pw_core_events table{};
        table.version = PW_VERSION_CORE_EVENTS;
        table.done = Done;
        return table;
    }();
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    // With no registry the object stays idle: no listener is added, no callback comes, and the
    // destructor has nothing to undo.
    if (registry_ != nullptr) {
        pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
        pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
    }
}

NodeFormats::~NodeFormats() {
    // Hooks come off before their proxies are destroyed, so no callback reaches an object on its
    // way out. The node's proxy exists only once Global has bound it.
    if (proxy_ != nullptr) {
        spa_hook_remove(&nodeListener_);
        pw_proxy_destroy(proxy_);
    }
    if (registry_ != nullptr) {
        spa_hook_remove(&coreListener_);
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
}

void NodeFormats::Global(void* self, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                         const spa_dict*) {
    static constexpr pw_node_events nodeEvents = [] {
        pw_node_events table{};
        table.version = PW_VERSION_NODE_EVENTS;
        table.param = Param;
        return table;
    }();
    auto* formats = static_cast<NodeFormats*>(self);
    // The registry announces other objects too, which are passed over here. A node already bound
    // is not bound again, as nodeListener_ can serve only one listener.
    if (id != formats->node_ || formats->proxy_ != nullptr || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) {
        return;
    }
    formats->proxy_ = static_cast<pw_proxy*>(pw_registry_bind(formats->registry_, id, type, PW_VERSION_NODE, 0));
    if (formats->proxy_ == nullptr) {
        return;
    }
    auto* node = reinterpret_cast<pw_node*>(formats->proxy_);
    pw_node_add_listener(node, &formats->nodeListener_, &nodeEvents, formats);
    pw_node_enum_params(node, 0, SPA_PARAM_EnumFormat, 0, UINT32_MAX, nullptr);
    // The core handles requests in order, so the answer to this sync comes after the formats asked
    // for just above; Done knows it by this number.
    formats->enumerated_ = pw_core_sync(formats->core_, PW_ID_CORE, 0);
}

// One of the node's formats: raw video in shared memory in one of the two
// layouts the program reads fits.
void NodeFormats::Param(void* self, int, std::uint32_t id, std::uint32_t, std::uint32_t, const spa_pod* param) {
    auto* formats = static_cast<NodeFormats*>(self);
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    if (id != SPA_PARAM_EnumFormat || param == nullptr ||
        spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw) {
        return;
    }
    const spa_pod_prop* format = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_format);
    if (format == nullptr) {
        return;
    }
    // A modifier describes a layout in graphics memory, so a format carrying one does not fit even
    // where its pixel layout would.
    const bool inGraphicsMemory = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_modifier) != nullptr;
    std::uint32_t count = 0;
    std::uint32_t choice = SPA_CHOICE_None;
    // Works alike for a single value and for a choice of several. An enumerated choice lists its
    // default first and then again among the alternatives, hence the check for duplicates below.
    const spa_pod* values = spa_pod_get_values(&format->value, &count, &choice);
    if (values->type != SPA_TYPE_Id) {
        return;
    }
    const auto* ids = static_cast<const std::uint32_t*>(SPA_POD_BODY_CONST(values));
    for (std::uint32_t i = 0; i < count; ++i) {
        formats->fits_ = formats->fits_ || (Readable(ids[i]) && !inGraphicsMemory);
        const std::string name = VideoFormatName(ids[i]) + (inGraphicsMemory ? texts::InGraphicsMemory : "");
        if (std::find(formats->offered_.begin(), formats->offered_.end(), name) == formats->offered_.end()) {
            formats->offered_.push_back(name);
        }
    }
}

void NodeFormats::Done(void* self, std::uint32_t id, int seq) {
    auto* formats = static_cast<NodeFormats*>(self);
    if (id == PW_ID_CORE && seq == formats->enumerated_) {
        formats->Judge();
    }
}

void NodeFormats::Judge() {
    // A node that named no raw video format is not judged, as the message would have no names to
    // give.
    if (fits_ || offered_.empty()) {
        return;
    }
    std::string names;
    for (const std::string& name : offered_) {
        names += (names.empty() ? "" : ", ") + name;
    }
    unfit_(texts::OffersOnly(names));
}

}  // namespace screencast
