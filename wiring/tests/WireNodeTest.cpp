// Wire nodes: construction, the three-wire limit, hits, highlight, leaving a
// net, the manager, and the saved block with id translation on read and paste.
#include "wiring/tests/WiringTestSupport.h"

#include <limits>

#include "circuit/wire.h"
#include "foundation/GenericVariable.h"
#include "foundation/GrafUtil.h"

namespace {

// A wire that records its highlight (the compound wire's part of a node's highlight).
class RecordingWire : public wire, public HighlightableWire {
public:
    // Passes no layer or sheet object, only a name, so the wire can be built without any circuit
    // around it.
    RecordingWire() : wire(nullptr, "w") {}
    // Keeps the value of each call in order, so a test can tell a repeated call from a single one,
    // and on from off.
    void SetHighlight(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

// Stands in for the sheet's view: each redraw request leaves one rectangle in areas, so the size
// of the list counts the requests.
class RecordingView : public WiringView {
public:
    void InvalidateSheetRect(const DRect& area) override { areas.push_back(area); }
    std::vector<DRect> areas;
};

class WireNodeTest : public WiringTest {
protected:
    // 10 pixels per sheet unit, no scrolling.
    RecordingGrafTarget target;
    // Must stay declared after target: members are built in declaration order and destroyed in
    // reverse, so the target exists for the whole life of the layer that points to it.
    GrafUtil layer{&target, &target};
};

TEST_F(WireNodeTest, NewNodeIsASnappedJunction) {
    // The coordinates lie off the grid on purpose. Each is rounded to the nearest tenth: 5.0123
    // becomes 5.0 and 7.0567 becomes 7.1. The size is kept as given.
    WireNode node(&layer, 5.0123, 7.0567, 0.1);
    EXPECT_EQ(node.GetObjectType(), kObjectWireNode);
    EXPECT_EQ(node.GetContactType(), kNodeContactType);
    EXPECT_STREQ(node.GetRuntimeClass(), "WireNode");
    EXPECT_DOUBLE_EQ(node.GetPosition().x, 5.0);
    EXPECT_DOUBLE_EQ(node.GetPosition().y, 7.1);
    EXPECT_DOUBLE_EQ(node.GetNodeSize(), 0.1);
    EXPECT_EQ(node.GetOffset(), DPoint(0, 0));
    // -1 stands for "in no net"; the net tests below rely on a new node starting there.
    EXPECT_EQ(node.GetMeshIndex(), -1);
    EXPECT_FALSE(node.IsNodeHighlighted());
    EXPECT_FALSE(node.IsSlidingOnPartner());
    EXPECT_EQ(node.GetWireCount(), 0);
    EXPECT_EQ(node.GetOwner(), nullptr);
    // The rectangle reaches 0.45 to each side of the snapped centre, so it is much wider than the
    // node size of 0.1: 5.0 - 0.45 = 4.55 and 5.0 + 0.45 = 5.45.
    DRect r = node.GetRect();
    EXPECT_DOUBLE_EQ(r.left, 4.55);
    EXPECT_DOUBLE_EQ(r.right, 5.45);
    EXPECT_DOUBLE_EQ(r.top, 7.1 - 0.45);
    EXPECT_DOUBLE_EQ(r.bottom, 7.1 + 0.45);

    // Moving snaps the same way as construction: 1.04 goes down to 1.0 and 2.06 goes up to 2.1.
    node.SetPositionAndSize(1.04, 2.06, 0.5);
    EXPECT_DOUBLE_EQ(node.GetPosition().x, 1.0);
    EXPECT_DOUBLE_EQ(node.GetPosition().y, 2.1);
    EXPECT_DOUBLE_EQ(node.GetNodeSize(), 0.5);
    node.SetName("junction");
    EXPECT_EQ(node.GetName(), "junction");

    node.SetSlidingOnPartner();
    EXPECT_TRUE(node.IsSlidingOnPartner());
    node.ClearSlidingOnPartner();
    EXPECT_FALSE(node.IsSlidingOnPartner());
}

TEST_F(WireNodeTest, AtMostThreeWiresEachOnce) {
    WireNode node(&layer, 0, 0, 0.1);
    wire w1(nullptr, "1"), w2(nullptr, "2"), w3(nullptr, "3"), w4(nullptr, "4");
    // One row is one operation on the same node. The rows build on each other, so after holds the
    // full list left by this row and those before it, and a row cannot be moved or dropped alone.
    struct Step {
        const char* what;
        char op; // a attach, d detach
        wire* w;
        int result;
        std::vector<wire*> after;
    };
    const Step steps[] = {
        {"first", 'a', &w1, 1, {&w1}},
        {"second", 'a', &w2, 1, {&w1, &w2}},
        {"again: no second entry", 'a', &w1, 1, {&w1, &w2}},
        {"third", 'a', &w3, 1, {&w1, &w2, &w3}},
        {"fourth refused", 'a', &w4, 0, {&w1, &w2, &w3}},
        {"detach one not attached", 'd', &w4, 0, {&w1, &w2, &w3}},
        {"detach the first: the later move up", 'd', &w1, 1, {&w2, &w3}},
        {"detach it again", 'd', &w1, 0, {&w2, &w3}},
        {"now the fourth fits", 'a', &w4, 1, {&w2, &w3, &w4}},
    };
    for (const Step& s : steps) {
        // AttachWire answers yes or no while DetachWire gives a number; both are brought to 0 or 1
        // so that one result column serves both.
        int result = s.op == 'a' ? (node.AttachWire(s.w, -1) ? 1 : 0) : node.DetachWire(s.w);
        EXPECT_EQ(result, s.result) << s.what;
        // Stops the test on a wrong count, since the loop below indexes GetWireInfos() directly
        // and would run past its end if entries were missing.
        ASSERT_EQ(node.GetWireCount(), static_cast<int>(s.after.size())) << s.what;
        for (std::size_t i = 0; i < s.after.size(); ++i) {
            EXPECT_EQ(node.GetWire(static_cast<int>(i)), s.after[i]) << s.what;
            EXPECT_EQ(node.GetWireInfos()[i].attached, 1) << s.what;
        }
    }
    // With three wires: only an attached one can attach.
    EXPECT_TRUE(node.CanAttachWire(&w2));
    // The node holds w2, w3 and w4 by now. w1 was detached earlier, so it counts as a new wire and
    // finds no free place, while w2 may attach again because it needs none.
    EXPECT_FALSE(node.CanAttachWire(&w1));
    // The same through the contact's operations (a wire end holds a Contact).
    Contact& asContact = node;
    // Called through a base reference, the calls must still reach the node's own three-wire rule:
    // w1 is refused and there is nothing of it to detach.
    EXPECT_FALSE(asContact.AttachWire(&w1, -1));
    EXPECT_EQ(asContact.DetachWire(&w1), 0);
    EXPECT_TRUE(asContact.CanAttachWire(&w3));
    EXPECT_FALSE(node.AttachWire(nullptr, -1));
    EXPECT_EQ(node.DetachWire(nullptr), 0);
    // Valid indexes are 0 to 2 here. An index past the end or below zero gives null, so a caller
    // can probe without checking the count first.
    EXPECT_EQ(node.GetWire(3), nullptr);
    EXPECT_EQ(node.GetWire(-1), nullptr);
}

TEST_F(WireNodeTest, NodeTakesTheNetOfAnAttachingWire) {
    WireNode node(&layer, 0, 0, 0.1);
    wire none(nullptr, "none"), net4(nullptr, "4"), net7(nullptr, "7"), net9(nullptr, "9");
    net4.SetMeshIndex(4);
    net7.SetMeshIndex(7);
    net9.SetMeshIndex(9);
    struct Step {
        wire* w;
        int meshAfter;
    };
    // The wires none, net4 and net7 fill the three places. Attaching net4 again adds no entry but
    // still sets the net back from 7 to 4, and net9 then fails without touching it. The order of
    // the rows is what produces these values.
    const Step steps[] = {
        {&none, -1}, // a wire of no net leaves it
        {&net4, 4},  // appended
        {&net7, 7},  // appended: the later wire's net
        {&net4, 4},  // already attached: taken again
        {&net9, 4},  // refused (fourth): nothing taken
    };
    for (const Step& s : steps) {
        node.AttachWire(s.w, -1);
        EXPECT_EQ(node.GetMeshIndex(), s.meshAfter) << s.w->GetName();
    }
}

TEST_F(WireNodeTest, HitsStrictlyInsideTheSquare) {
    WireNode node(&layer, 5.0, 5.0, 0.5); // square 4.5..5.5, device 45..55
    struct Row {
        int x, y;
        bool hit;
    };
    // Ten pixels make one sheet unit, so pixel 46 is 4.6 and inside, while 45 is exactly 4.5, on
    // the edge, and does not count. The rows try all four edges one by one.
    const Row rows[] = {
        {50, 50, true},  {46, 54, true},  {45, 50, false}, {55, 50, false},
        {50, 45, false}, {50, 55, false}, {44, 50, false}, {60, 60, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(node.ContainsPoint(r.x, r.y), r.hit ? 1 : 0) << r.x << "," << r.y;
        // ObjectAtPoint has to agree with ContainsPoint on every row: the node itself on a hit,
        // null otherwise.
        EXPECT_EQ(node.ObjectAtPoint(r.x, r.y), r.hit ? &node : nullptr) << r.x << "," << r.y;
    }
    // Scrolled by (10, 0) device pixels: the client point 40 is the sheet's 5.0.
    layer.SetScrollOrigin(IPoint{10, 0});
    // The scroll origin is added before scaling: (40 + 10) / 10 = 5.0 is the centre, whereas (50 +
    // 10) / 10 = 6.0 lies beyond the edge at 5.5.
    EXPECT_EQ(node.ContainsPoint(40, 50), 1);
    EXPECT_EQ(node.ContainsPoint(50, 50), 0);

    // Without a drawing layer one pixel is one sheet unit.
    WireNode bare(nullptr, 5.0, 5.0, 0.5);
    // Without a layer the pixel is compared as it is: 5 is the centre and 6 is past 5.5.
    EXPECT_EQ(bare.ContainsPoint(5, 5), 1);
    EXPECT_EQ(bare.ContainsPoint(6, 5), 0);
}

TEST_F(WireNodeTest, HighlightReachesTheWiresOnceAndOnlyOnChange) {
    RecordingView view;
    WireNode node(&layer, 5.0, 5.0, 0.1);
    node.SetView(&view);
    RecordingWire a, b;
    wire plain(nullptr, "plain"); // no highlight of its own
    node.AttachWire(&a, -1);
    // Attached between the two recording wires, so the walk over the wires must pass over one that
    // cannot be highlighted and still reach b.
    node.AttachWire(&plain, -1);
    node.AttachWire(&b, -1);

    EXPECT_FALSE(node.SetHighlight(false)); // already off: nothing happens
    EXPECT_TRUE(view.areas.empty());
    EXPECT_TRUE(a.calls.empty());

    EXPECT_FALSE(node.SetHighlight(true));
    EXPECT_TRUE(node.IsNodeHighlighted());
    EXPECT_TRUE(node.IsHighlighted()); // the contact's flag follows
    // Guards the areas[0] accesses below. The area is the node's rectangle around 5.0, from 4.55
    // to 5.45.
    ASSERT_EQ(view.areas.size(), 1u);
    EXPECT_DOUBLE_EQ(view.areas[0].left, 4.55);
    EXPECT_DOUBLE_EQ(view.areas[0].bottom, 5.45);
    EXPECT_EQ(a.calls, std::vector<bool>{true});
    EXPECT_EQ(b.calls, std::vector<bool>{true});

    // The result is not simply the previous state: the node is already on, yet this returns false.
    // Of the four calls in this test only the one that really switches the highlight off returns
    // true.
    EXPECT_FALSE(node.SetHighlight(true)); // again: no redraw
    EXPECT_EQ(view.areas.size(), 1u);
    EXPECT_EQ(a.calls.size(), 1u);

    EXPECT_TRUE(node.SetHighlight(false));
    EXPECT_EQ(view.areas.size(), 2u);
    EXPECT_EQ(a.calls, (std::vector<bool>{true, false}));
}

TEST_F(WireNodeTest, DestroyedNodeLeavesItsNet) {
    std::vector<std::pair<int, int>> removed; // (object id, net)
    // The callback refers to the local list, so it must not be called once this test has returned;
    // the reset further down drops it.
    Singleton<WireNodeNetServices>::Instance().removeFromMesh = [&](Drawable& d, int mesh) {
        removed.emplace_back(d.GetObjectId(), mesh);
    };
    int inNet = 0;
    {
        // Only a is given a net. Both nodes die at the end of the block, and the single entry
        // expected afterwards shows that b, in no net, reports nothing.
        WireNode a(&layer, 0, 0, 0.1), b(&layer, 1, 1, 0.1);
        a.SetMeshIndex(3);
        // Read while a still exists, because the checks after the block need the id of a destroyed
        // node.
        inNet = a.GetObjectId();
    }
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], std::make_pair(inNet, 3));
    EXPECT_EQ(GetObjectById(inNet), nullptr);
    // Without nets installed a node in a net is destroyed all the same.
    Singleton<WireNodeNetServices>::Reset();
    // There is no expectation after this: the check is that destroying a node with a net index
    // gets through with no callback installed.
    auto c = std::make_unique<WireNode>(&layer, 0, 0, 0.1);
    c->SetMeshIndex(1);
    c.reset();
}

TEST_F(WireNodeTest, ManagerOwnsItsNodesHeadFirst) {
    WireNodeManager& nodes = Singleton<WireNodeManager>::Instance();
    WireNode* first = nodes.AddNode(std::make_unique<WireNode>(&layer, 0, 0, 0.1));
    WireNode* second = nodes.AddNode(std::make_unique<WireNode>(&layer, 1, 0, 0.1));
    WireNode* third = nodes.AddNode(std::make_unique<WireNode>(&layer, 2, 0, 0.1));
    // A null node is handed back as null and not stored, which the count of 3 on the next line
    // confirms.
    EXPECT_EQ(nodes.AddNode(nullptr), nullptr);
    ASSERT_EQ(nodes.GetCount(), 3u);
    std::vector<WireNode*> order;
    // Nodes are added at the head, so walking the list gives the newest first: third, second,
    // first.
    for (const auto& n : nodes)
        order.push_back(n.get());
    EXPECT_EQ(order, (std::vector<WireNode*>{third, second, first}));
    EXPECT_EQ(nodes.FindNode(second->GetObjectId()), second);
    EXPECT_EQ(nodes.FindNode(9999), nullptr);

    // Taken before the removal, since RemoveNode deletes the node and second then dangles.
    // Afterwards second may serve only as an address to look up, not be dereferenced.
    int secondId = second->GetObjectId();
    EXPECT_TRUE(nodes.RemoveNode(second));
    EXPECT_EQ(nodes.GetCount(), 2u);
    EXPECT_EQ(GetObjectById(secondId), nullptr); // deleted: its id is free
    EXPECT_FALSE(nodes.Contains(second));

    // Lives on the stack and is owned by this test, so the manager must not delete it when asked
    // to remove it.
    WireNode stranger(&layer, 5, 5, 0.1);
    EXPECT_FALSE(nodes.RemoveNode(&stranger)); // not held: left alone
    EXPECT_FALSE(nodes.RemoveNode(nullptr));
    EXPECT_NE(GetObjectById(stranger.GetObjectId()), nullptr);

    // A node that leaves its net on the way out while the list is emptied.
    std::vector<int> left;
    // Runs from the dying node's destructor and asks the manager about that same node. RemoveAll
    // must therefore unlink a node before destroying it, or the callback would find it still in
    // the list.
    Singleton<WireNodeNetServices>::Instance().removeFromMesh = [&](Drawable& d, int mesh) {
        left.push_back(mesh);
        EXPECT_FALSE(Singleton<WireNodeManager>::Instance().Contains(static_cast<WireNode*>(&d)));
    };
    // Only first gets a net, so left ends up with the single value 2 although two nodes are
    // destroyed.
    first->SetMeshIndex(2);
    int firstId = first->GetObjectId(), thirdId = third->GetObjectId();
    nodes.RemoveAll();
    EXPECT_EQ(nodes.GetCount(), 0u);
    EXPECT_EQ(left, std::vector<int>{2});
    EXPECT_EQ(GetObjectById(firstId), nullptr);
    EXPECT_EQ(GetObjectById(thirdId), nullptr);
}

// ---- saved block ---------------------------------------------------------------

TEST_F(WireNodeTest, SavedBlockLines) {
    WireNode node(&layer, 12.5, 3.0, 0.1);
    node.SetName("n node");
    LineArray lines;
    node.saveCircuitVariables(lines);
    std::string id = std::to_string(node.GetObjectId());
    // The text is compared exactly: the order of the entries, the space in the name written as
    // %20, and ten decimals for each double. Changing any of these changes the saved format.
    const std::vector<std::string> body = {
        "SAVED_VARIABLES: \"KV20_Saved_Contact\"\n",
        "\"ContactType\" STRING_VARIABLE: NODE_CONTACT_TYPE\n",
        "\"objectId\" INTEGER_VARIABLE: " + id + "\n",
        "\"name\" STRING_VARIABLE: n%20node\n",
        "\"x\" DOUBLE_VARIABLE: 12.5000000000\n",
        "\"y\" DOUBLE_VARIABLE: 3.0000000000\n",
        "\"size\" DOUBLE_VARIABLE: 0.1000000000\n",
    };
    // The two extra lines are the checksum and the end marker, so 7 + 2 = 9 lines in all.
    ASSERT_EQ(lines.size(), body.size() + 2);
    for (std::size_t i = 0; i < body.size(); ++i)
        EXPECT_EQ(lines[i], body[i]) << i;
    // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
    // checksum's value open. The Read below then has to accept the whole block.
    EXPECT_EQ(lines[body.size()].rfind("\"checksum\" VARIABLES_CHECKSUM: ", 0), 0u);
    EXPECT_EQ(lines.back(), "ENDSAVED_VARIABLES:\n");

    GenericVariableList back;
    EXPECT_TRUE(back.Read(lines));
    EXPECT_EQ(back.GetBlockName(), "KV20_Saved_Contact");
    EXPECT_TRUE(WireNode::IsNodeBlock(back));
}

TEST_F(WireNodeTest, RestoreTakesTheBlockAndRefusesOtherContacts) {
    // For rows with made false the centre, size and name are placeholders: the loop goes on before
    // comparing them.
    struct Row {
        const char* what;
        GenericVariableList vars;
        double scale;
        bool made;
        DPoint centre;
        double size;
        std::string name;
    };
    // A null type leaves the ContactType entry out altogether, which differs from storing an
    // unknown type.
    auto block = [](const char* type, double x, double y, double size) {
        GenericVariableList v;
        if (type)
            v.SetText("ContactType", type);
        v.SetText("name", "j1");
        v.SetDouble("x", x);
        v.SetDouble("y", y);
        v.SetDouble("size", size);
        return v;
    };
    // Lacks name, y and size, so these come out as empty, 0.0 and 0.1.
    GenericVariableList partial;
    partial.SetText("ContactType", "NODE_CONTACT_TYPE");
    partial.SetDouble("x", 2.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The scale applies to the coordinates only: with 2.0, (12.5, 3.0) becomes (25, 6) but the
    // size stays 0.2. Each value is judged by itself: a NaN x falls back to 0.0 while y keeps its
    // 4.0, and a size of -1.0, though finite, falls back to 0.1.
    const Row rows[] = {
        {"a node", block("NODE_CONTACT_TYPE", 12.5, 3.0, 0.2), 1.0, true, {12.5, 3.0}, 0.2, "j1"},
        {"scaled coordinates",
         block("NODE_CONTACT_TYPE", 12.5, 3.0, 0.2),
         2.0,
         true,
         {25, 6},
         0.2,
         "j1"},
        {"snapped after scaling",
         block("NODE_CONTACT_TYPE", 1.02, 1.0, 0.2),
         1.0,
         true,
         {1.0, 1.0},
         0.2,
         "j1"},
        {"missing values keep the defaults", partial, 1.0, true, {2.0, 0.0}, 0.1, ""},
        {"non-finite values are not taken",
         block("NODE_CONTACT_TYPE", nan, 4.0, -1.0),
         1.0,
         true,
         {0.0, 4.0},
         0.1,
         "j1"},
        {"another contact type", block("INPUT_CONTACT", 1, 1, 0.2), 1.0, false, {}, 0, ""},
        {"no contact type", block(nullptr, 1, 1, 0.2), 1.0, false, {}, 0, ""},
    };
    RecordingView view;
    for (const Row& r : rows) {
        // Has to be set before the node is made, as the scale reaches the restore through the
        // layer.
        layer.SetFileCoordinateScale(r.scale);
        std::unique_ptr<WireNode> node = MakeWireNodeFromVariables(r.vars, &layer, &view);
        // Past this line a null node can only be an expected refusal, so the loop may skip it.
        ASSERT_EQ(node != nullptr, r.made) << r.what;
        if (!node)
            continue;
        EXPECT_EQ(node->GetPosition(), r.centre) << r.what;
        EXPECT_DOUBLE_EQ(node->GetNodeSize(), r.size) << r.what;
        EXPECT_EQ(node->GetName(), r.name) << r.what;
        EXPECT_EQ(node->GetContactType(), kNodeContactType) << r.what;
        EXPECT_EQ(node->GetObjectType(), kObjectWireNode) << r.what;
        EXPECT_EQ(node->GetView(), &view) << r.what;
    }
    layer.SetFileCoordinateScale(1.0);
}

// A saved node and a wire that ends on it, read back in load and in paste mode:
// the wire's stored end id comes to name the new node.
TEST_F(WireNodeTest, ReadAndPasteMapTheStoredNodeId) {
    struct Row {
        const char* what;
        bool paste;
        // -1 is a marker for "keeps the stored id", not the id itself: a load leaves 777 in place,
        // whereas a paste clears the end to 0.
        int otherEndAfter; // the wire's end 1 names no object that was read
    };
    for (const Row& row : {Row{"load", false, -1}, Row{"paste", true, 0}}) {
        ResetObjectRegistry();
        // Stays alive during the read, so its id is taken and the restored node has to get another
        // one. Without that difference the mapping would prove nothing.
        WireNode original(&layer, 4.0, 4.0, 0.1);
        LineArray lines;
        original.saveCircuitVariables(lines);
        int storedId = original.GetObjectId();
        const int strangerId = 777; // an id the text names but no object of it

        // Translation has to be running before the node is restored, so that the stored id can be
        // linked to the new node.
        row.paste ? BeginPasteIdTranslation() : BeginIdTranslation();
        GenericVariableList vars;
        vars.Read(lines);
        WireNode* node = Singleton<WireNodeManager>::Instance().AddNode(
            MakeWireNodeFromVariables(vars, &layer, nullptr));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetObjectId(), storedId);
        auto w = std::make_unique<wire>(nullptr, "read");
        // Both ends get ids as the saved text would give them: end 0 the old node's id, end 1 an
        // id no restored object answers to.
        w->SetEndId(0, storedId);
        w->SetEndId(1, strangerId);
        if (row.paste)
            w->SetPasted(true);
        row.paste ? EndPasteIdTranslation() : EndIdTranslation();

        // Checked after the translation has ended. The stored id now leads to the restored node
        // and not to original, which still exists under that id.
        EXPECT_EQ(w->GetEndObject(0), node) << row.what;
        EXPECT_EQ(w->GetEndContact(0), node) << row.what;
        EXPECT_EQ(w->GetEndId(1), row.otherEndAfter == -1 ? strangerId : 0) << row.what;
        EXPECT_EQ(node->GetPosition(), DPoint(4.0, 4.0)) << row.what;
        // The manager outlives the loop body, so its node is deleted here before the next pass
        // resets the registry.
        Singleton<WireNodeManager>::Instance().RemoveAll();
    }
}

// Outside a read the stored id maps nothing and the node keeps its own id.
TEST_F(WireNodeTest, RestoreOutsideAReadKeepsTheId) {
    WireNode original(&layer, 1.0, 1.0, 0.1);
    // Goes straight from node to variables, without the text lines, so no translation is begun at
    // any point.
    GenericVariableList vars = original.ToVariables();
    std::unique_ptr<WireNode> copy = MakeWireNodeFromVariables(vars, &layer, nullptr);
    ASSERT_NE(copy, nullptr);
    // Both nodes exist side by side: the copy has its own id, and the stored id still finds the
    // original.
    EXPECT_NE(copy->GetObjectId(), original.GetObjectId());
    EXPECT_EQ(GetObjectById(original.GetObjectId()), &original);
    // With no translation running, an id comes back unchanged.
    EXPECT_EQ(TranslateObjectId(original.GetObjectId()), original.GetObjectId());
}

} // namespace
