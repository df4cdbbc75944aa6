// What a PipeWire node offers, asked of PipeWire beside the stream that
// links to it: where none of its formats is one the program takes, the link
// can never be made, and PipeWire tells the session manager so, not the
// stream. Its events run in the stream's PipeWire loop.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace screencast {

class NodeFormats {
public:
    // Asks core for node's formats; unfit is told once, from within
    // PipeWire's loop, with the reason, when none of them fits. Nothing is
    // told of a node that is not there, nor where PipeWire cannot be asked:
    // the stream's own link fails, or its limit on the first frame tells.
    NodeFormats(pw_core* core, std::uint32_t node, std::function<void(const std::string& reason)> unfit);
    NodeFormats(const NodeFormats&) = delete;
    NodeFormats& operator=(const NodeFormats&) = delete;
    ~NodeFormats();

private:
    static void Global(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
                       std::uint32_t version, const spa_dict* props);
    static void Param(void* self, int seq, std::uint32_t id, std::uint32_t index, std::uint32_t next,
                      const spa_pod* param);
    static void Done(void* self, std::uint32_t id, int seq);
    void Judge();

    pw_core* core_;
    std::uint32_t node_;
    std::function<void(const std::string&)> unfit_;
    pw_registry* registry_ = nullptr;
    spa_hook registryListener_{};
    pw_proxy* proxy_ = nullptr;
    spa_hook nodeListener_{};
    spa_hook coreListener_{};
    int enumerated_ = -1;  // the sync that follows the node's formats
    bool fits_ = false;
    std::vector<std::string> offered_;
};

}  // namespace screencast
