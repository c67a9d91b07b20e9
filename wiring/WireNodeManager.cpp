#include "wiring/WireNodeManager.h"

WireNode* WireNodeManager::AddNode(std::unique_ptr<WireNode> node) {
    if (!node)
        return nullptr;
    WireNode* raw = node.get();
    if (!Contains(raw))
        m_nodes.push_front(std::move(node));
    else
        node.release(); // held already: the list keeps the one owner
    return raw;
}

bool WireNodeManager::RemoveNode(WireNode* node) {
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
        if (it->get() != node)
            continue;
        // The entry goes before the node is deleted, so that whatever its
        // destructor tells (the nets) never finds a node half gone in the list.
        std::unique_ptr<WireNode> owned = std::move(*it);
        m_nodes.erase(it);
        owned.reset();
        return true;
    }
    return false;
}

void WireNodeManager::RemoveAll() {
    NodeList nodes;
    nodes.swap(m_nodes);
    nodes.clear(); // head first
}

bool WireNodeManager::Contains(const WireNode* node) const {
    for (const auto& n : m_nodes)
        if (n.get() == node)
            return true;
    return false;
}

WireNode* WireNodeManager::FindNode(int objectId) const {
    for (const auto& n : m_nodes)
        if (n->GetObjectId() == objectId)
            return n.get();
    return nullptr;
}
