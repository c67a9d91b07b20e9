// The contacts of a CAM made from its netlist's pin lines: kinds, clock codes,
// places on the symbol, and object ids that stay across a rebuild.
#include <gtest/gtest.h>

#include <fstream>

#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"

namespace {

// Loads CAMs from module files, picks a netlist by name and lets SetUpContacts turn its pin lines
// into Contact objects, then checks what came out. The netlist is chosen before the contacts are
// built because the pins come from the current one. The tests compare three views of the same
// contact: its place in GetContacts, the CAM's record of ids by pin name read through PinId, and
// the object that GetObjectById finds. Rebuilding, deleting and switching netlists must leave
// these in agreement.
class CamContactsTest : public ChipFixture {};

} // namespace

TEST_F(CamContactsTest, PinLinesGiveKindsClockCodesAndPhases) {
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("three");
    cam->SetUpContacts();
    struct Row {
        const char* name;
        int type, clock;
        bool phase1, phase2;
        const char* side;
    } rows[] = {
        {"Vbias", 0, 6, false, true, "top"},    // NOCLOCK
        {"Vin", 0, 4, true, false, "left"},     // no clock token
        {"Vout", 10, 5, false, true, "bottom"}, // two clock tokens
    };
    // An assertion, not an expectation: a shorter list must end the test before the loop indexes
    // three contacts.
    ASSERT_EQ(cam->GetContacts().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Row& row = rows[k];
        const Contact& contact = *cam->GetContacts()[k];
        EXPECT_EQ(contact.GetName(), row.name) << "inputs as listed, then outputs";
        EXPECT_EQ(contact.GetContactType(), row.type) << row.name;
        EXPECT_EQ(contact.GetSampleClock(), row.clock) << row.name;
        EXPECT_EQ(contact.IsValidOnPhase1(), row.phase1) << row.name;
        EXPECT_EQ(contact.IsValidOnPhase2(), row.phase2) << row.name;
        EXPECT_EQ(contact.GetOrientation(), row.side) << row.name;
        double w = 0, h = 0;
        contact.GetExtent(w, h);
        EXPECT_DOUBLE_EQ(w, 0.45);
        EXPECT_EQ(contact.GetOwner(), cam);
        EXPECT_EQ(PinId(*cam, row.name), contact.GetObjectId());
    }
    // Switching netlists changes both pins and clocks: Vout goes from code 5 to 1, and Vbias, not
    // a pin here, gives -1 instead of its earlier id.
    cam->SetCurrentNetlistName("one");
    cam->RebuildSymbolAndContacts();
    EXPECT_EQ(cam->FindContactByName("Vout")->GetSampleClock(), 1) << "CLOCKB";
    EXPECT_EQ(PinId(*cam, "Vbias"), -1) << "a pin the current netlist lacks loses its id";
}

// Pin coordinates are offsets from the symbol's top left corner, and the contact's centre lies
// half its 0.45 width outside the edge. With the CAM at (100, 50), "left 0 20" gives y = 50 + 20 =
// 70 and x = 100 - 0.225, while GetEdge stays on the symbol's side at 100.
TEST_F(CamContactsTest, ContactsSitOnTheEdgeOfTheirSide) {
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->MoveTo(DPoint(100, 50));
    cam->SetUpSymbol(1, -1.0);
    cam->SetCurrentNetlistName("three");
    cam->SetUpContacts();
    const IRect r = cam->GetSymbolExtent();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    const Contact& in = *cam->FindContactByName("Vin");     // left 0 20
    const Contact& bias = *cam->FindContactByName("Vbias"); // top 20 0
    const Contact& out = *cam->FindContactByName("Vout");   // bottom 20 40
    EXPECT_DOUBLE_EQ(in.GetPosition().x, 100 - 0.225);
    EXPECT_DOUBLE_EQ(in.GetPosition().y, 70);
    EXPECT_DOUBLE_EQ(in.GetEdge(), 100);
    EXPECT_DOUBLE_EQ(bias.GetPosition().x, 120);
    EXPECT_DOUBLE_EQ(bias.GetPosition().y, 50 - 0.225);
    EXPECT_DOUBLE_EQ(out.GetPosition().y, 90 + 0.225);
    EXPECT_DOUBLE_EQ(out.GetEdge(), r.bottom);
    EXPECT_DOUBLE_EQ(in.GetLeadLength(), 2.5);
}

TEST_F(CamContactsTest, ContactsKeepTheirIdsAcrossRebuilds) {
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("three");
    cam->SetUpContacts();
    // These raw pointers are compared only until DeleteContacts; after that the checks rely on ids
    // alone.
    std::vector<const Contact*> objects;
    std::vector<int> ids;
    for (const auto& contact : cam->GetContacts()) {
        objects.push_back(contact.get());
        ids.push_back(contact->GetObjectId());
    }
    cam->SetUpContacts();
    for (std::size_t k = 0; k < objects.size(); ++k)
        EXPECT_EQ(cam->GetContacts()[k].get(), objects[k]) << "set up twice: the same objects";

    // Made anew (as after the parameter dialog).
    cam->DeleteContacts();
    cam->SetUpContacts();
    ASSERT_EQ(cam->GetContacts().size(), ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        EXPECT_EQ(cam->GetContacts()[k]->GetObjectId(), ids[k]) << k;
        EXPECT_EQ(PinId(*cam, cam->GetContacts()[k]->GetName()), ids[k]);
        EXPECT_EQ(GetObjectById(ids[k]), cam->GetContacts()[k].get());
    }

    // An id that another object took meanwhile is not taken from it.
    cam->DeleteContacts();
    // The id can be taken only while the contacts are deleted. The taker stays in scope to the end
    // of the test, so it still holds the id when SetUpContacts runs; Vbias, first in the list,
    // must then get a new id and the CAM's record must follow it.
    Contact taker("y", nullptr);
    ASSERT_TRUE(taker.TakeOverFreeId(ids[0]));
    cam->SetUpContacts();
    EXPECT_NE(cam->GetContacts()[0]->GetObjectId(), ids[0]);
    EXPECT_EQ(GetObjectById(ids[0]), &taker);
    EXPECT_EQ(PinId(*cam, "Vbias"), cam->GetContacts()[0]->GetObjectId());
}

TEST_F(CamContactsTest, APinLineWithoutANameGivesNoContact) {
    const std::string path = (scratch / "nameless.cam").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadCam reads it. The bare INPUT: line is the nameless pin.
    std::ofstream(path) << "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: N\nMODULE_ID: N\n"
                           "MODULE_VERSION: 100\nCIRCUIT:\nNETLIST: \"n\"\nINPUT:\n"
                           "OUTPUT: Vout 1 0 right 4 2\nSUBNET:\n opamp a b\nENDSUBNET:\n"
                           "ENDNETLIST:\nENDCIRCUIT:\nENDMODULE:\n";
    CAMg* cam = LoadCam(path, "N1");
    cam->SetCurrentNetlistName("n");
    cam->SetUpContacts();
    ASSERT_EQ(cam->GetContacts().size(), 1u);
    EXPECT_EQ(cam->GetContacts()[0]->GetName(), "Vout");
    // The whole text is compared, so any further message from the load would fail the test too.
    // The CAM is named N1, as given to LoadCam, not by its MODULE_NAME.
    EXPECT_EQ(cam->GetMessageText(),
              "The netlist n of the CAM N1 has a pin line without a name; it gives no contact.\n");
}
