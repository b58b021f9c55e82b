#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/keyframe_node.h"

// The frame range and animated nodes of one keyframer block of a scene.
class Keyframer {
public:
    int32_t startFrame = 0;
    int32_t endFrame = 0; // the scene's frame counter wraps here
    int32_t hasNodes = 0; // 1 once a node was added by the reader
    std::vector<std::unique_ptr<KeyframeNode>> nodes; // file order

    KeyframeNode* addNode()
    {
        nodes.push_back(std::make_unique<KeyframeNode>());
        return nodes.back().get();
    }
    // Node i, or null when i is out of range.
    KeyframeNode* getNode(int i) const
    {
        return i >= 0 && i < getNodeCount() ? nodes[static_cast<size_t>(i)].get() : nullptr;
    }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }
};
