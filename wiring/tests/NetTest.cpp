// Nets: connecting contacts (names per chip, driver, junction nodes, joins),
// refusals with their exact texts, splitting when a wire between two nodes
// goes (driven or not), names and renames, and merge and split at a node
// keeping colours, route methods, net and owner.
#include "wiring/tests/TestSheet.h"

#include "circuit/chip.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace {

// Runs the net manager against a small fixed layout: seven CAMs on two chips, whose contacts are
// wired through ConnectContacts and then queried by net index. Tests reach wires and nets from a
// contact, because joins, cuts and merges replace wires and can move a contact to another net. The
// base fixture resets the net manager and makes a new sheet before each test, so net names start
// again at n1. Nets change only as a side effect of connecting contacts and of deleting or
// rerouting wires, and the tests then check index, name, colour, driver and owner.
class NetTest : public SheetTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it resets the net manager and makes the sheet that the
        // tests wire on.
        SheetTest::SetUp();
        chipA = std::make_unique<chip>(0, 0.0, 0.0);
        chipB = std::make_unique<chip>(0, 100.0, 0.0);
        // MakeCam names CAMs by creation order, so this one is cam0, the name the tooltip test
        // expects, and the next is cams[1], which the two-driver row uses. Reordering these calls
        // breaks both.
        CAMg* source = MakeCam(5, 5, 4, 4, chipA.get());
        // Contacts made with type 10 count as drivers in these tests and those made with type 0 do
        // not, so a net without out or outB has no driver.
        out = AddContact(source, "OUT", 9.2, 7, "right", 10);
        CAMg* sink1 = MakeCam(20, 5, 4, 4, chipA.get());
        in1 = AddContact(sink1, "IN", 19.8, 7, "left", 0);
        CAMg* sink2 = MakeCam(20, 15, 4, 4, chipA.get());
        in2 = AddContact(sink2, "IN", 19.8, 17, "left", 0);
        CAMg* sink3 = MakeCam(26, 10, 4, 4, chipA.get());
        in3 = AddContact(sink3, "IN", 25.8, 12, "left", 0);
        CAMg* sink4 = MakeCam(30, 20, 4, 4, chipA.get());
        in4 = AddContact(sink4, "IN", 29.8, 22, "left", 0);
        CAMg* sink5 = MakeCam(30, 25, 4, 4, chipA.get());
        in5 = AddContact(sink5, "IN", 29.8, 27, "left", 0);
        CAMg* otherSource = MakeCam(105, 5, 4, 4, chipB.get());
        outB = AddContact(otherSource, "OUT", 109.2, 7, "right", 10);
        CAMg* otherSink = MakeCam(120, 5, 4, 4, chipB.get());
        inB = AddContact(otherSink, "IN", 119.8, 7, "left", 0);
        InstallMessageSink(&messages);
    }
    void TearDown() override {
        // The sink is a member of this fixture, so it is uninstalled before the fixture is
        // destroyed and no message can reach a dead object.
        InstallMessageSink(nullptr);
        // The base tear-down deletes the sheet with its wires and then the CAMs. Both keep a chip
        // as their owner, so the chips are released only afterwards.
        SheetTest::TearDown();
        chipA.reset();
        chipB.reset();
    }

    WireMeshManager& Nets() { return Singleton<WireMeshManager>::Instance(); }
    // Gives null when the contact holds no connection or one that is not a CompoundWire. Fetch the
    // wire again after a join, cut or merge, since the contact may then be held by a different
    // one.
    CompoundWire* WireOf(Contact* c) {
        return dynamic_cast<CompoundWire*>(c->GetCachedConnection());
    }
    // The contact must be on a wire, because the result of WireOf is used unchecked.
    int NetOf(Contact* c) { return WireOf(c)->GetMeshIndex(); }
    // The wire of the sheet whose two ends are wire nodes.
    CompoundWire* WireBetweenNodes() {
        // Returns the first match, which is unambiguous in the tree of BuildTree because only one
        // wire there runs from node to node.
        for (CompoundWire* w : sheet->wires)
            if (w->GetEndContact(0)->GetContactType() == kNodeContactType &&
                w->GetEndContact(1)->GetContactType() == kNodeContactType)
                return w;
        return nullptr;
    }
    // out -> in1, then in2 and in3 joined through two nodes (the second on the
    // wire of the first), so that one wire runs between the two nodes.
    void BuildTree() {
        // Wire count by step: 1, then 3 when the held wire is split at a node and a branch to in2
        // is added, then 5 when that branch is split in turn. The first node now serves out and
        // in1, the second in2 and in3. The function returns void because the ASSERT macros leave
        // it with a plain return.
        Nets().ConnectContacts(out, in1);
        Nets().ConnectContacts(in2, out);
        Nets().ConnectContacts(in3, in2);
        ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 2u);
        ASSERT_NE(WireBetweenNodes(), nullptr);
    }

    RecordingMessageSink messages;
    std::unique_ptr<chip> chipA, chipB;
    // Plain pointers into contacts owned by the CAMs, valid until the base tear-down clears the
    // CAM list.
    Contact *out, *in1, *in2, *in3, *in4, *in5, *outB, *inB;
};

TEST_F(NetTest, ConnectingTwoFreeContactsMakesOneNetNamedPerChip) {
    ASSERT_TRUE(Nets().ConnectContacts(out, in1));
    ASSERT_EQ(sheet->wires.size(), 1u);
    CompoundWire* w = sheet->wires[0];
    int n = w->GetMeshIndex();
    ASSERT_TRUE(Nets().IsValidIndex(n));
    EXPECT_EQ(Nets().GetMeshName(n), "n1");
    EXPECT_EQ(Nets().GetMeshChip(n), chipA.get());
    EXPECT_EQ(w->GetOwner(), chipA.get());
    EXPECT_EQ(w->GetColor(), kWireBlue) << "the preferences' colour choice";
    EXPECT_EQ(Nets().GetMeshColour(n), kWireBlue);
    EXPECT_TRUE(Nets().HasDriver(n));
    EXPECT_EQ(Nets().GetMeshDrawable(n), out);
    EXPECT_EQ(in1->FindDrivingContact(), out);
    EXPECT_TRUE(sheet->modified);
    EXPECT_TRUE(sheet->tracesStale);
    EXPECT_TRUE(w->IsRouted());

    // The choice is read when a net is made: the next net comes out yellow, while the first was
    // blue under the default preferences.
    sheet->prefs.colourChoice = 0;
    ASSERT_TRUE(Nets().ConnectContacts(in4, in5));
    int second = NetOf(in4);
    EXPECT_EQ(Nets().GetMeshName(second), "n2") << "n1 is taken on this chip";
    EXPECT_EQ(WireOf(in4)->GetColor(), kWireYellow);
    EXPECT_FALSE(Nets().HasDriver(second));

    ASSERT_TRUE(Nets().ConnectContacts(outB, inB));
    EXPECT_EQ(Nets().GetMeshName(NetOf(outB)), "n1") << "names are unique per chip only";
}

TEST_F(NetTest, TooltipNamesTheDriver) {
    Nets().ConnectContacts(out, in1);
    CompoundWire* w = WireOf(out);
    Nets().SetMeshName(w->GetMeshIndex(), "Vsig");
    // The driver is named by its CAM's visible instance name and its own contact name, here cam0
    // and OUT.
    EXPECT_EQ(w->GetInfoText(), "Wire Vsig:\n\ncam0's OUT contact is currently driving this wire.");
}

TEST_F(NetTest, RefusalsWithTheirTexts) {
    struct Row {
        const char* what;
        std::function<void()> act;
        std::string text;
    } rows[] = {
        {"a null contact", [&] { Nets().ConnectContacts(out, nullptr); },
         "Invalid contact objects"},
        {"a wire node is no contact",
         [&] {
             // The node lives on the stack of this lambda, so it is gone once the refusal has
             // unwound to the catch below.
             WireNode node(&sheet->layer, 0, 0, 0.1);
             Nets().ConnectContacts(&node, out);
         },
         "Invalid contact objects"},
        {"across chips", [&] { Nets().ConnectContacts(out, inB); },
         "Cannot wire across chip boundaries."},
        {"already connected",
         [&] {
             // The first two calls must succeed, and only the third is to be refused. in1 and in2
             // share no wire, only a net through a node, so the refusal has to look at the whole
             // net and not just at a direct wire.
             Nets().ConnectContacts(out, in1);
             Nets().ConnectContacts(in2, out);
             Nets().ConnectContacts(in1, in2);
         },
         "The contacts are already connected."},
        {"two drivers",
         [&] {
             // Sits on the right side of cam1, which spans x 20 to 24, and stays with that CAM
             // until tear-down. Both contacts are free, so the refusal also covers a first
             // connection between two drivers.
             Contact* second = AddContact(cams[1].get(), "OUT", 24.2, 7, "right", 10);
             Nets().ConnectContacts(out, second);
         },
         "Cannot connect more than one output contact to the same equipotential."},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty sheet. Otherwise out, wired by the "already connected"
        // row, would still be held when the "two drivers" row begins.
        sheet->ClearWires();
        Singleton<WireNodeManager>::Instance().RemoveAll();
        std::size_t wiresBefore = 0;
        try {
            row.act();
            // Reached only when the row's action returns normally. An earlier call in the row that
            // throws is caught as well, but its text would then not match.
            ADD_FAILURE() << row.what << ": nothing refused";
        } catch (const KvError& e) {
            EXPECT_EQ(e.Text(), row.text) << row.what;
        }
        (void)wiresBefore;
    }
}

TEST_F(NetTest, RefusalChangesNothing) {
    Nets().ConnectContacts(out, in1);
    std::size_t wires = sheet->wires.size();
    // in1 is already held, so a join would first split its wire at a new node. The counts below
    // would show 2 or more wires and a node if the chip check ran after that step.
    EXPECT_THROW(Nets().ConnectContacts(in1, inB), KvError);
    EXPECT_EQ(sheet->wires.size(), wires);
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u);
}

TEST_F(NetTest, JoiningAHeldContactPutsANodeOnTheNet) {
    Nets().ConnectContacts(out, in1);
    int n = NetOf(out);
    // A colour unlike the preference's blue, so that the checks below can tell a wire that
    // inherits from its net from one that gets the default.
    Nets().SetMeshColour(n, 0x112233);
    ASSERT_TRUE(Nets().ConnectContacts(in2, out));
    EXPECT_EQ(sheet->wires.size(), 3u) << "the held wire is split at the node";
    ASSERT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 1u);
    WireNode* node = Singleton<WireNodeManager>::Instance().begin()->get();
    EXPECT_EQ(node->GetWireCount(), 3);
    EXPECT_EQ(node->GetMeshIndex(), n);
    for (CompoundWire* w : sheet->wires) {
        EXPECT_EQ(w->GetMeshIndex(), n);
        EXPECT_EQ(w->GetColor(), 0x112233u) << "the new wire takes the net's colour";
        EXPECT_EQ(w->GetOwner(), chipA.get());
    }
    EXPECT_EQ(in2->FindDrivingContact(), out);
    EXPECT_EQ(Nets().GetWiresOfMesh(n).size(), 3u);
}

TEST_F(NetTest, JoiningTwoNetsKeepsTheNetOfEndZero) {
    Nets().ConnectContacts(out, in1); // n1, driven
    Nets().ConnectContacts(in4, in5); // n2
    int first = NetOf(out), second = NetOf(in4);
    struct Observer : MeshObserver {
        std::vector<int> removed;
        void MeshAdded(int, int) override {}
        void MeshRemoved(int i) override { removed.push_back(i); }
        void AllMeshesRemoved() override {}
    } observer;
    Nets().AddObserver(&observer);
    Nets().SetMeshColour(second, 0x445566);
    // Both contacts are held, so each of their wires gets a node and the new wire runs between the
    // two. in1 is passed first and its net survives; the net of in4 is dissolved into it.
    ASSERT_TRUE(Nets().ConnectContacts(in1, in4));
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 2u);
    for (CompoundWire* w : sheet->wires)
        EXPECT_EQ(w->GetMeshIndex(), first);
    EXPECT_EQ(Nets().GetMeshName(first), "n1");
    // The dissolved net's entry can still be read by its index and is only marked free.
    EXPECT_TRUE(Nets().GetEntry(second).free);
    EXPECT_EQ(observer.removed, std::vector<int>{second});
    EXPECT_EQ(in5->FindDrivingContact(), out) << "the joined net is driven";
    // The net manager holds the address of a local, so it has to be told before the observer goes
    // out of scope.
    Nets().RemoveObserver(&observer);
}

TEST_F(NetTest, RemovingTheDriversWireKeepsAReferenceContact) {
    Nets().ConnectContacts(out, in1);
    Nets().ConnectContacts(in2, out);
    // Read through in2, because out has no wire left to ask after the deletion.
    int n = NetOf(in2);
    delete WireOf(out);
    EXPECT_FALSE(Nets().HasDriver(n));
    Drawable* reference = Nets().GetMeshDrawable(n);
    // Either remaining contact is accepted: the test fixes that an undriven net still refers to
    // one of its contacts, not which one.
    EXPECT_TRUE(reference == in1 || reference == in2);
}

TEST_F(NetTest, CuttingADrivenNetBetweenTwoNodesMovesTheDriversSide) {
    BuildTree();
    int n = NetOf(out);
    // Splits the tree into out with in1 and in2 with in3. Deleting the wire is enough, as it takes
    // itself off the sheet and updates the nets.
    delete WireBetweenNodes();
    int driven = NetOf(out), rest = NetOf(in2);
    EXPECT_NE(driven, rest);
    EXPECT_EQ(NetOf(in1), driven);
    EXPECT_EQ(NetOf(in3), rest);
    EXPECT_EQ(rest, n) << "the part without the driver keeps the net";
    EXPECT_EQ(Nets().GetMeshName(rest), "n1");
    EXPECT_EQ(Nets().GetMeshName(driven), "n2") << "the new net's name is unique on the chip";
    EXPECT_TRUE(Nets().HasDriver(driven));
    EXPECT_FALSE(Nets().HasDriver(rest));
    // The new net takes over the colour of the net it was cut from.
    EXPECT_EQ(Nets().GetMeshColour(driven), Nets().GetMeshColour(rest));
}

TEST_F(NetTest, CuttingAnUndrivenNetSplitsItByConnectivity) {
    BuildTree();
    delete WireOf(out); // the net has no driver now
    int n = NetOf(in1);
    ASSERT_FALSE(Nets().HasDriver(n));
    // Relies on the first node surviving the loss of the wire to out, with two wires left. If it
    // were dissolved, no wire would run between two nodes, the deletion would act on null and the
    // groups would stay one net.
    delete WireBetweenNodes();
    EXPECT_NE(NetOf(in1), NetOf(in2)) << "two unconnected groups are two nets";
    EXPECT_EQ(NetOf(in2), NetOf(in3));
    std::string a = Nets().GetMeshName(NetOf(in1)), b = Nets().GetMeshName(NetOf(in2));
    EXPECT_NE(a, b);
    // Without a driver to decide, either group may keep the old net and its name.
    EXPECT_TRUE(a == "n1" || b == "n1");
}

TEST_F(NetTest, NamesAndRenames) {
    Nets().ConnectContacts(out, in1);
    Nets().ConnectContacts(in4, in5);
    int first = NetOf(out), second = NetOf(in4);
    Nets().ConnectContacts(in2, in3);
    int third = NetOf(in2);
    struct Row {
        const char* taken; // the first net's name
        std::string in, out;
    } rows[] = {
        {"n1", "n1", "n3"},         // n1 and n2 are taken on the chip
        {"n1", "n2", "n3"},         // so is n2
        {"OUT12", "OUT12", "OUT1"}, // the digits go, the counter starts at 1
        {"12", "12", "n11"},        // digits only: base n1
        {"n1", "Vin", "Vin"},       // a unique name stays
    };
    // Each row renames the first net and asks for a name for the third, which is itself left out
    // of the comparison. For "n1" the base is n: n1 and n2 are taken, and n3 is held only by the
    // third net, so it is the answer. For "12" nothing remains without the digits, so counter 1 is
    // added to the base n1, giving n11.
    for (const Row& row : rows) {
        Nets().SetMeshName(first, row.taken);
        std::string s = row.in;
        Nets().MakeUniqueMeshName(s, third);
        EXPECT_EQ(s, row.out) << row.in << " with " << row.taken << " taken";
    }
    // The duplicate check further down needs the first net to be called n1, whatever the last row
    // of the table left there.
    Nets().SetMeshName(first, "n1");

    MeshLabel* label = Nets().GetMeshNameLabel(second);
    EXPECT_FALSE(label->EditText("a.b"));
    EXPECT_EQ(label->GetText(), "n2") << "the previous name is restored";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The following characters are not allowed:  \n.\"/\\[]:;=,*\nNaming operation "
              "cancelled...");
    EXPECT_EQ(messages.shown[0].caption, "Information");
    EXPECT_FALSE(messages.shown[0].isRichText);

    EXPECT_FALSE(label->EditText("n1")) << "used by another net of the chip";
    EXPECT_EQ(label->GetText(), "n2");
    EXPECT_EQ(messages.shown.size(), 1u) << "a duplicate is refused without a message";
    EXPECT_FALSE(Nets().ValidateMeshName("", second));
    EXPECT_FALSE(Nets().ValidateMeshName(" x", second));
    EXPECT_TRUE(label->EditText("Vout"));
    EXPECT_EQ(Nets().GetMeshName(second), "Vout");

    // The second net is called Vout by now, so this shows that validation, like name generation,
    // compares only nets of the same chip.
    Nets().ConnectContacts(outB, inB);
    EXPECT_TRUE(Nets().ValidateMeshName("Vout", NetOf(outB))) << "the same name on another chip";
    (void)first;
}

TEST_F(NetTest, LabelIsPlacedBesideTheNetsWire) {
    // Both contacts are centred on y = 7, so the route can run straight across. Contacts at
    // different heights would need bends and move the expected label position.
    Nets().ConnectContacts(out, in1);
    int n = NetOf(out);
    MeshLabel* label = Nets().GetMeshNameLabel(n);
    EXPECT_TRUE(label->IsShown());
    // One horizontal interior segment at y = 7: the label sits 0.25 above it,
    // centre-bottom aligned, with two snap paths beside the segment.
    EXPECT_NEAR(label->GetPosition().y, 6.75, 1e-9);
    EXPECT_EQ(label->GetAlignment(), 5);
    ASSERT_EQ(label->GetPaths().size(), 2u);
    EXPECT_EQ(label->GetPaths()[0].alignment, 3);
    EXPECT_EQ(label->GetPaths()[1].alignment, 5);
}

TEST_F(NetTest, MergeAndSplitAtANodeKeepColoursRouteMethodsNetAndOwner) {
    Nets().ConnectContacts(out, in1);
    Nets().ConnectContacts(in2, out);
    WireNode* node = Singleton<WireNodeManager>::Instance().begin()->get();
    CompoundWire* branch = WireOf(in2);
    CompoundWire* toOut = WireOf(out);
    CompoundWire* toIn = WireOf(in1);
    // The two halves get different colours and route methods, so that a split which copied one
    // half's settings to both would be noticed.
    toOut->SetColor(0x0000AA);
    toOut->SetRouteMethod(1);
    toIn->SetColor(0x00BB00);
    toIn->SetRouteMethod(0);
    int n = branch->GetMeshIndex();

    // Takes the node off the two other wires and joins them into one, the branch's end partner,
    // which leaves 2 wires on the sheet. FinishReroute splits that wire at the node again, so the
    // three calls belong together in this order.
    branch->PrepareReroute();
    ASSERT_NE(branch->GetEndPartner(), nullptr);
    EXPECT_EQ(node->GetWireCount(), 1) << "the node stays on the branch only";
    EXPECT_EQ(branch->GetEndPartner()->GetPoints().front(), WireOf(out)->GetPoints().front());
    EXPECT_EQ(sheet->wires.size(), 2u);
    branch->Reroute();
    branch->FinishReroute();

    EXPECT_EQ(sheet->wires.size(), 3u);
    EXPECT_EQ(node->GetWireCount(), 3);
    // Looked up again because the merge and split may have replaced toOut and toIn. Only the
    // branch is sure to be the same object.
    CompoundWire* a = WireOf(out);
    CompoundWire* b = WireOf(in1);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->GetColor(), 0x0000AAu);
    EXPECT_EQ(a->GetRouteMethod(), 1);
    EXPECT_EQ(b->GetColor(), 0x00BB00u);
    EXPECT_EQ(b->GetRouteMethod(), 0);
    for (CompoundWire* w : {a, b}) {
        EXPECT_EQ(w->GetMeshIndex(), n);
        EXPECT_EQ(w->GetOwner(), chipA.get());
        // Either end may be at the node, as the split does not promise a direction.
        EXPECT_TRUE(w->GetEndId(0) == node->GetObjectId() || w->GetEndId(1) == node->GetObjectId());
    }
    EXPECT_EQ(Nets().GetWiresOfMesh(n).size(), 3u);
}

TEST_F(NetTest, DraggingAWireEndSlidesTheNodeAndSplitsAgain) {
    Nets().ConnectContacts(out, in1);
    Nets().ConnectContacts(in2, out);
    WireNode* node = Singleton<WireNodeManager>::Instance().begin()->get();
    CompoundWire* branch = WireOf(in2);
    // Picks the end at in2, not the one at the node. Dragging the contact's end is what lets the
    // node at the far end slide along the merged partner wire.
    int end = branch->GetEndId(0) == in2->GetObjectId() ? 0 : 1;
    branch->PrepareEndDrag(end);
    EXPECT_TRUE(node->IsSlidingOnPartner());
    EXPECT_TRUE(branch->IsEndDragActive());
    branch->DragEnd(end, true);
    // Ends the drag and splits the partner at the node's final place. The returned piece is the
    // wire that brings the sheet back from 2 to 3.
    CompoundWire* piece = branch->EndEndDrag(end, false);
    EXPECT_NE(piece, nullptr);
    EXPECT_FALSE(node->IsSlidingOnPartner());
    EXPECT_FALSE(branch->IsEndDragActive());
    EXPECT_EQ(node->GetWireCount(), 3);
    EXPECT_EQ(sheet->wires.size(), 3u);
    for (CompoundWire* w : sheet->wires)
        EXPECT_EQ(w->GetMeshIndex(), branch->GetMeshIndex());
}

TEST_F(NetTest, CleanupFreesANetWithoutWiresAndItsNodes) {
    Nets().ConnectContacts(out, in1);
    Nets().ConnectContacts(in2, out);
    int n = NetOf(out);
    // Deletes the wires one by one from the back of the list; the net and its node have to go with
    // them, without a separate call.
    sheet->ClearWires();
    EXPECT_TRUE(Nets().GetEntry(n).free);
    EXPECT_EQ(Singleton<WireNodeManager>::Instance().GetCount(), 0u);
    // With no net in use, no object id can be found, and -1 is the answer for that.
    EXPECT_EQ(Nets().FindMeshOf(123), -1);
}

} // namespace
