// WireNodeManager: the owner of every wire node of the circuit
// (Singleton<WireNodeManager>).
//
// New nodes go to the head of the list (the wiring state, the nets' contact
// joining and the net block reader add them); the delete edit state walks the
// list to remove nodes left without wires. The manager deletes what it holds:
// RemoveNode one node, RemoveAll every node (the view clears the circuit with
// it; the destructor calls it at program exit).
#pragma once

#include <list>
#include <memory>

#include "wiring/WireNode.h"

class WireNodeManager {
public:
    using NodeList = std::list<std::unique_ptr<WireNode>>;

    WireNodeManager() = default;
    WireNodeManager(const WireNodeManager&) = delete;
    WireNodeManager& operator=(const WireNodeManager&) = delete;
    ~WireNodeManager() { RemoveAll(); }

    // Takes the node over and puts it at the head of the list; returns it. A
    // node already held is not added twice.
    WireNode* AddNode(std::unique_ptr<WireNode> node);
    // Deletes a node of the list and drops its entry; true when it was held. A
    // node not in the list is left alone.
    bool RemoveNode(WireNode* node);
    // Deletes every node; the list is empty afterwards.
    void RemoveAll();

    bool Contains(const WireNode* node) const;
    // The held node of that object id, null when none.
    WireNode* FindNode(int objectId) const;
    std::size_t GetCount() const { return m_nodes.size(); }
    // Head first.
    NodeList::const_iterator begin() const { return m_nodes.begin(); }
    NodeList::const_iterator end() const { return m_nodes.end(); }

private:
    NodeList m_nodes;
};
