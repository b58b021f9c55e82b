#pragma once

#include <cstdint>

#include "model/keyframe_node.h"
#include "model/owned_list.h"

// The frame range and animated nodes of one keyframer block of a scene.
class Keyframer {
public:
    int32_t startFrame = 0;
    int32_t endFrame = 0; // the scene's frame counter wraps here
    int32_t hasNodes = 0; // 1 once a node was added by the reader
    OwnedList<KeyframeNode> nodes; // file order

    KeyframeNode* addNode() { return appendNew(nodes); }
    // Node i, or null when i is out of range.
    KeyframeNode* getNode(int i) const { return entryOrNull(nodes, i); }
    int getNodeCount() const { return static_cast<int>(nodes.size()); }
};
