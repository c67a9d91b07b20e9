// The probes on a sheet: connecting and disconnecting a signal-source probe
// (single-ended and differential, with the pair's terminals), the contacts
// they may take, their menus, their saved blocks through the circuit file,
// the scope probes with their channels, and the sheet's probe records that the
// live probes view (whichever side changes a probe, the other reads the same).
#include "simulator/tests/SimulatorFixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/SelectionManager.h"
#include "document/CircuitFile.h"
#include "document/DeleteState.h"
#include "simulator/oScope.h"
#include "wiring/WireSheet.h"

namespace {

// Every test starts from a chip with its IO cells and a CAM whose In_pos and In_neg form a
// terminal pair. The pointers are borrowed from the sheet's objects. Opening a file makes new
// objects, so after a read a test has to look its cells and contacts up again or work with ids and
// names.
class ProbeTest : public SimulatorTest {
protected:
    // The base SetUp has to run first, because the sheet used below comes from it. The two
    // table-driven tests also call this by hand, once for each edit, so it must set every pointer
    // afresh.
    void SetUp() override {
        SimulatorTest::SetUp();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        diff = AddCamFromFile(*sheet, *c, kSimData + "TestDifferentialSum.cam", 10, 5, "Diff1");
        // The pair as chip pins that take a signal source.
        pos = PinOf(*diff, "In_pos");
        neg = PinOf(*diff, "In_neg");
        pos->SetContactType(20);
        neg->SetContactType(20);
        in = FindIOCell(*c, "InputCell1");
        in2 = FindIOCell(*c, "InputCell2");
        // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use in and
        // in2 unchecked. The check stands before the pin is looked up, because that dereferences
        // in.
        ASSERT_TRUE(in && in2);
        pin = PinOf(*in, "Vpin");
    }

    // A contact as "owner.contact" (it survives a read, which makes new objects).
    static std::string NameOf(int id) {
        // Id 0 means no contact and gives "". An id that leads to no contact, say 57, gives
        // "missing 57", so a stale id shows up in the failure text instead of passing for an empty
        // one. A contact of Diff1 gives "Diff1.In_pos", and one whose owner is no CAM gets "?"
        // before the dot.
        auto* contact = dynamic_cast<Contact*>(GetObjectById(id));
        if (!contact)
            return id == 0 ? "" : "missing " + std::to_string(id);
        const auto* cam = dynamic_cast<const CAMg*>(contact->GetOwner());
        return (cam ? cam->GetUserVisibleInstanceName() : std::string("?")) + "." +
               contact->GetName();
    }

    // The values of the blocks of one kind in the file's lines, in file order.
    static std::vector<std::vector<int>> Blocks(const LineArray& lines, const char* blockName,
                                                const std::vector<std::string>& names) {
        std::vector<std::vector<int>> blocks;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The name is searched with its quotes, so a longer block name that merely begins the
            // same way is not picked up.
            if (lines[i].find(std::string("\"") + blockName + "\"") == std::string::npos)
                continue;
            std::size_t end = i;
            // rfind with position 0 matches only at the start of a line, so the scan stops at the
            // line that begins with the end mark and not at one that mentions it further on.
            while (end < lines.size() && lines[end].rfind("ENDSAVED_VARIABLES:", 0) != 0)
                ++end;
            GenericVariableList v;
            EXPECT_TRUE(v.Read(lines, static_cast<int>(i), static_cast<int>(end + 1)));
            std::vector<int> values;
            for (const std::string& name : names) {
                // The preset -1 differs from 0, which the probes use for "no contact". A variable
                // that was not read therefore cannot pass for an empty terminal.
                int value = -1;
                v.GetInt(name, value);
                values.push_back(value);
            }
            // The values stand in the order of the names asked for, whatever their order in the
            // block, so a caller can compare them with a plain list of ids.
            blocks.push_back(values);
        }
        return blocks;
    }

    chip* c = nullptr;
    CAMg* diff = nullptr;
    CAMg* in = nullptr;
    CAMg* in2 = nullptr;
    Contact *pos = nullptr, *neg = nullptr, *pin = nullptr;
};

} // namespace

// The traces' staleness is one flag, the oscilloscope's: a change of the circuit that
// the model reports through the sheet (the wiring code's seam) is what the scope
// reads, after a run cleared it and again after the next run.
TEST_F(ProbeTest, TheSheetsChangesMakeTheScopesTracesStale) {
    oScope& scope = Singleton<oScope>::Instance();
    // The call below goes through the WireSheet type, as the wiring code would make it, while the
    // result is read from the oscilloscope. The test holds only if both lead to the same flag.
    WireSheet& wiringSeam = *sheet;
    for (int run = 1; run <= 2; ++run) {
        // The flag is cleared in each round, since one left set by round 1 would let round 2 pass
        // without the sheet doing anything.
        scope.SetTracesStale(false); // what the end of a run does
        EXPECT_FALSE(scope.AreTracesStale()) << "run " << run;
        wiringSeam.SetTracesStale();
        EXPECT_TRUE(scope.AreTracesStale()) << "run " << run;
    }
}

TEST_F(ProbeTest, TerminalsOfAPair) {
    // The second argument picks the terminal wanted, true for the positive one. Either contact of
    // the pair may be passed in, and asking a terminal for its own side returns the contact
    // itself.
    EXPECT_EQ(sProbe::GetTerminal(neg, true), pos);
    EXPECT_EQ(sProbe::GetTerminal(pos, false), neg);
    EXPECT_EQ(sProbe::GetTerminal(pos, true), pos);
    EXPECT_EQ(sProbe::GetTerminal(pin, true), nullptr) << "Vpin is no terminal";
    EXPECT_EQ(sProbe::GetTerminal(nullptr, true), nullptr);
    EXPECT_TRUE(sProbe::IsPositiveTerminal(pos));
    EXPECT_TRUE(sProbe::NameEndsWithNeg("Out_NEG"));
    // The suffix in any case, the whole name or its end only.
    for (const char* name : {"pos", "In_Pos", "VinA_POS"})
        EXPECT_TRUE(sProbe::NameEndsWithPos(name)) << name;
    // The near misses each test one limit: "" and "os" are shorter than the suffix, while
    // "In_pos_" and "posX" contain it but do not end with it.
    for (const char* name : {"", "os", "Vpin", "In_pos_", "posX", "In_neg"})
        EXPECT_FALSE(sProbe::NameEndsWithPos(name)) << name;
    EXPECT_FALSE(sProbe::NameEndsWithNeg("In_pos"));
}

TEST_F(ProbeTest, ADifferentialProbeDrivesBothTerminals) {
    // The negative contact is passed on purpose. A differential probe has to find the pair's
    // positive terminal from it and take that as its own contact.
    sProbe* probe = Probes().AddGeneratorAt(neg, true);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->GetConnectedId(), pos->GetObjectId()) << "placed at the pos contact";
    EXPECT_EQ(probe->GetPositiveId(), pos->GetObjectId());
    EXPECT_EQ(probe->GetNegativeId(), neg->GetObjectId());
    EXPECT_EQ(pos->GetSourceProbe(), probe);
    EXPECT_EQ(neg->GetSourceProbe(), probe);
    EXPECT_EQ(probe->GetName(), "Sine Generator");
    // First connection to a first-family chip: the mid-level of 2.0 V.
    EXPECT_DOUBLE_EQ(probe->GetGenerator().commonModeOffset, 2.0);
    // The flag falls with the first connection that succeeds. A failed one leaves it standing, as
    // the next test checks.
    EXPECT_FALSE(probe->IsFirstConnection());
    const double t = 3e-6;
    // This is a copy, so the expected value is worked out on an object of its own and the probe's
    // generator is not touched.
    sigGen reference = probe->GetGenerator();
    const double v = reference.WaveformValue(t);
    // Each terminal carries half the waveform, in opposite directions around the common-mode
    // level. With v = 0.6 the positive one reads 2.3 and the negative one 1.7, so their difference
    // is the full 0.6.
    EXPECT_DOUBLE_EQ(pos->GetValueAt(t), 2.0 + v * 0.5);
    EXPECT_DOUBLE_EQ(neg->GetValueAt(t), 2.0 - v * 0.5);
    // A contact this probe drives is accepted again, another probe is refused.
    EXPECT_TRUE(probe->CanConnectTo(pos));
    // This probe is never added to the set. It only asks whether a contact could be taken, so the
    // contact's present driver stays as it is.
    auto other = Probes().MakeGenerator();
    EXPECT_FALSE(other->CanConnectTo(pos));
    EXPECT_FALSE(other->CanConnectTo(PinOf(*diff, "Vout"))) << "not a chip pin";

    // Both contacts and the probe's own id must be cleared in one call. The second call then finds
    // nothing connected and reports false.
    ASSERT_TRUE(probe->Disconnect());
    EXPECT_EQ(pos->GetSourceProbe(), nullptr);
    EXPECT_EQ(neg->GetSourceProbe(), nullptr);
    EXPECT_EQ(probe->GetConnectedId(), 0);
    EXPECT_FALSE(probe->Disconnect()) << "nothing left to let go";
}

TEST_F(ProbeTest, APairWithoutItsNegativeTerminalIsNotTaken) {
    // The partner is found by the contact's name, so renaming it is enough to break up the pair,
    // although the contact itself is still there.
    neg->SetName("In_other");
    // A probe fresh from MakeGenerator is differential. Tests that want a single-ended one
    // therefore call SetDifferential(false) and ApplyGeneratorSettings first.
    auto probe = Probes().MakeGenerator();
    // A connection is all or nothing. When the negative side cannot be found, the contact, the
    // probe's id and the first-connection flag must all read as they did before the call.
    EXPECT_FALSE(probe->ConnectTo(pos, false));
    EXPECT_EQ(pos->GetSourceProbe(), nullptr) << "the positive terminal is let go again";
    EXPECT_EQ(probe->GetConnectedId(), 0);
    EXPECT_TRUE(probe->IsFirstConnection()) << "no chip defaults for a failed connection";
    EXPECT_FALSE(probe->ConnectTo(nullptr, false));
}

TEST_F(ProbeTest, DisconnectingAfterThePositiveTerminalIsGone) {
    sProbe* probe = Probes().AddGeneratorAt(pos, true);
    ASSERT_TRUE(probe);
    // The id has to be read before the contacts are deleted, because neg must not be used after
    // that.
    const int negativeId = neg->GetObjectId();
    // The CAM's pair is rebuilt without its positive contact.
    diff->DeleteContacts();
    auto negative = std::make_unique<Contact>("In_neg", diff, 20);
    // The plain pointer is kept because AddContact takes over the owning one further down.
    Contact* kept = negative.get();
    // The new contact takes the id that the probe has stored for its negative terminal, so a
    // lookup by that id leads to it. This can only work after the deletion, since the old contact
    // held the id until then.
    ASSERT_TRUE(kept->TakeOverFreeId(negativeId));
    // The link back to the probe is set by hand, because this contact never went through
    // ConnectTo. Without it the later check for a null source probe would prove nothing.
    kept->SetSourceProbe(probe);
    diff->AddContact(std::move(negative));
    EXPECT_TRUE(probe->Disconnect()) << "the negative terminal is let go by its own id";
    EXPECT_EQ(kept->GetSourceProbe(), nullptr);
    EXPECT_EQ(probe->GetNegativeId(), 0);
}

TEST_F(ProbeTest, SingleEndedProbeAndItsMenu) {
    sProbe* probe = Probes().AddGeneratorAt(pin, false);
    ASSERT_TRUE(probe);
    EXPECT_DOUBLE_EQ(probe->GetGenerator().dcOffset, 2.0) << "single-ended: the mid-level too";
    EXPECT_EQ(pin->GetSourceProbe(), probe);
    // The menu is a snapshot of the probe's state at this moment. After a command it has to be
    // fetched again, as is done below once the type has changed.
    ProbeMenu menu = probe->GetContextMenu();
    EXPECT_EQ(menu.title, "Signal Generator Context Menu");
    ASSERT_TRUE(menu.Find(sProbe::kToggleMode));
    EXPECT_EQ(menu.Find(sProbe::kToggleMode)->text, "Differential");
    EXPECT_FALSE(menu.Find(sProbe::kToggleMode)->enabled) << "Vpin has no partner";
    // Two rules meet in this menu: a command that cannot be used now is present but disabled,
    // while the command for the type already in use is missing altogether.
    EXPECT_EQ(menu.Find(sProbe::kToSine), nullptr) << "the present type is left out";
    ASSERT_TRUE(menu.Find(sProbe::kToDataFile));
    EXPECT_FALSE(menu.Find(sProbe::kToDataFile)->enabled) << "no data file";
    EXPECT_TRUE(menu.Find(sProbe::kDelete));
    // Changing the type changes the name and the menu.
    EXPECT_TRUE(probe->OnContextCommand(sProbe::kToSquare));
    EXPECT_EQ(probe->GetName(), "Square Generator");
    EXPECT_EQ(probe->GetGenerator().waveformType, sigGen::kSquare);
    menu = probe->GetContextMenu();
    EXPECT_TRUE(menu.Find(sProbe::kToSine));
    EXPECT_EQ(menu.Find(sProbe::kToSquare), nullptr);
    EXPECT_TRUE(sheet->IsModified());
    EXPECT_TRUE(Singleton<oScope>::Instance().AreTracesStale());
    // A command number the menu does not know is answered with false, so a caller can tell that
    // nothing handled it.
    EXPECT_FALSE(probe->OnContextCommand(4711));
    // A single-ended probe on a terminal may become differential.
    auto onPair = Probes().MakeGenerator();
    onPair->GetGenerator().SetDifferential(false);
    // The switch to single-ended is made on the generator's settings, and this call passes it on
    // to the probe. It has to come before ConnectTo, which would otherwise take both terminals.
    onPair->ApplyGeneratorSettings();
    ASSERT_TRUE(onPair->ConnectTo(pos, false));
    EXPECT_TRUE(onPair->GetContextMenu().Find(sProbe::kToggleMode)->enabled);
    // The probe already holds the positive terminal, so the toggle has to claim the negative one
    // as well and not just change a setting. The check on neg below shows this.
    EXPECT_TRUE(onPair->OnContextCommand(sProbe::kToggleMode));
    EXPECT_TRUE(onPair->IsDifferential());
    EXPECT_EQ(neg->GetSourceProbe(), onPair.get());
    EXPECT_EQ(onPair->GetContextMenu().Find(sProbe::kToggleMode)->text, "Single-ended");
    // This probe belongs to the test and not to the sheet's set, so it lets its contacts go before
    // it is destroyed at the end of the scope.
    onPair->Disconnect();
}

TEST_F(ProbeTest, ProbesRoundTripThroughTheCircuitFile) {
    sProbe* generator = Probes().AddGeneratorAt(pin, false);
    ASSERT_TRUE(generator);
    sigGen& g = generator->GetGenerator();
    g.waveformType = sigGen::kPulse;
    g.amplitude = 0.75;
    g.pulseDelay = 1e-5;
    g.pulseWidth = 2e-6;
    g.pulsePeriod = 4e-5;
    g.phase = -30;
    // The lines above write straight into the generator's fields. This call brings the probe in
    // line with them before the file is saved.
    generator->ApplyGeneratorSettings();
    sProbe* pair = Probes().AddGeneratorAt(neg, true);
    ASSERT_TRUE(pair);
    oProbe* scopeProbe = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    ASSERT_TRUE(scopeProbe);
    EXPECT_EQ(scopeProbe->GetChannel(), 1);
    const std::string path = Scratch("probes.kd2");
    ASSERT_TRUE(SaveCircuitFile(path, *sheet));

    // The lines are built before the file is opened, because opening it replaces what the sheet
    // holds.
    const LineArray before = BuildCircuitLines(*sheet);
    {
        const OpenResult opened = OpenCircuit(*sheet, path);
        ASSERT_TRUE(opened.Ok()) << opened.report;
    }
    ProbeSet& read = Probes();
    ASSERT_EQ(read.GetGeneratorCount(), 2);
    ASSERT_EQ(read.GetScopeCount(), 1);
    // The list is newest first; a read keeps the file's order.
    const sProbe* differential = read.Generators()[0];
    const sProbe* pulse = read.Generators()[1];
    ASSERT_FALSE(pulse->IsDifferential());
    EXPECT_EQ(pulse->GetName(), "Pulse Generator");
    EXPECT_EQ(pulse->GetGenerator().amplitude, 0.75);
    EXPECT_EQ(pulse->GetGenerator().pulsePeriod, 4e-5);
    EXPECT_EQ(pulse->GetGenerator().phase, -30);
    EXPECT_FALSE(pulse->IsFirstConnection());
    EXPECT_TRUE(differential->IsDifferential());
    // The fixture's in and pin belong to the circuit before the read, so the cell is looked up
    // again among the chips now loaded.
    CAMg* cell = FindIOCell(*Singleton<ChipManager>::Instance().GetChips().front(), "InputCell1");
    ASSERT_TRUE(cell);
    EXPECT_EQ(const_cast<sProbe*>(pulse)->GetConnectedDrawable(), PinOf(*cell, "Vpin"));
    // The saved id is enough for GetConnectedDrawable above. The opposite link, from the contact
    // to its probe, is checked only after this call.
    read.ConnectAll(); // as a paint or a run does
    EXPECT_EQ(PinOf(*cell, "Vpin")->GetSourceProbe(), pulse) << "the contact is driven again";
    oProbe* probe = read.Scopes()[0];
    EXPECT_EQ(probe->GetChannel(), 1);
    ASSERT_TRUE(probe->GetProbedDrawable());
    EXPECT_EQ(probe->GetProbedDrawable()->GetName(), "Vout");
    // The channel has two records that must agree after a read: the sheet's table of free channels
    // and the oscilloscope's enabled channels.
    EXPECT_FALSE(sheet->IsScopeChannelFree(1));
    EXPECT_TRUE(Singleton<oScope>::Instance().IsChannelEnabled(1));
    // Saved again, the file holds the same blocks in the same order.
    const LineArray after = BuildCircuitLines(*sheet);
    // This counts lines and not occurrences, since each comparison adds 0 or 1. A line that held
    // the text twice would still count once.
    auto count = [](const LineArray& lines, const std::string& what) {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(what) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count(after, "KV20_Saved_Sprobe"), 2);
    EXPECT_EQ(count(after, "KV20_Saved_Oprobe"), 1);
    EXPECT_EQ(count(after, "SG_pulsePeriod"), count(before, "SG_pulsePeriod"));
}

TEST_F(ProbeTest, TheBlocksOfAProbeAsWritten) {
    sProbe* generator = Probes().AddGeneratorAt(pin, false);
    oProbe* scopeProbe = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    LineArray lines;
    scopeProbe->saveCircuitVariables(lines);
    GenericVariableList v;
    ASSERT_TRUE(v.Read(lines));
    ASSERT_EQ(v.GetCount(), 2);
    // GetAt counts from 1, so the two variables of the block are numbers 1 and 2.
    EXPECT_EQ(v.GetAt(1)->GetName(), "saved_drawable_id");
    EXPECT_EQ(v.GetAt(1)->GetInt(), PinOf(*diff, "Vout")->GetObjectId());
    EXPECT_EQ(v.GetAt(2)->GetName(), "myProbeChannelNumber");
    // The array is used again for the generator, and the checks on its first, second and last line
    // need it to hold that one block alone.
    lines.clear();
    generator->saveCircuitVariables(lines);
    EXPECT_EQ(lines.front(), "\n");
    EXPECT_EQ(lines.back(), "\n");
    // The block begins with an empty line, so its name stands on the second line, at index 1.
    EXPECT_NE(lines[1].find("\"KV20_Saved_Sprobe\""), std::string::npos);
    ASSERT_TRUE(v.Read(lines));
    // The order of the keys is part of the check, because they are compared by position: key 0
    // with variable 1, up to key 15 with variable 16. A new variable needs its place here and a
    // higher count below.
    const char* keys[] = {"SG_ConnectionObject", "SG_PosDrawableID",
                          "SG_NegDrawableID",    "SG_name",
                          "SG_signalType",       "SG_differentialSignal",
                          "SG_commonModeOffset", "SG_amplitude",
                          "SG_dutyCycle",        "SG_phase",
                          "SG_frequency",        "SG_DCOffset",
                          "SG_pulseDelay",       "SG_pulseWidth",
                          "SG_pulsePeriod",      "SG_signalFileName"};
    ASSERT_EQ(v.GetCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.GetAt(i + 1)->GetName(), keys[i]);
}

TEST_F(ProbeTest, RestoringOlderAndEmptyBlocks) {
    auto probe = Probes().MakeGenerator();
    GenericVariableList older;
    // This key has no "SG_" prefix. A block that has only this one must yield a single-ended
    // probe, although a new generator is differential by default.
    older.SetInt("ConnectionObject", pin->GetObjectId());
    probe->RestoreFromSaved(older, 0);
    EXPECT_FALSE(probe->IsDifferential()) << "the older key: single-ended";
    EXPECT_EQ(probe->GetConnectedId(), pin->GetObjectId());

    auto empty = Probes().MakeGenerator();
    GenericVariableList none;
    // A connection id of 0 stops the restore, so the name and the amplitude of 3.0 below must be
    // ignored and the defaults, among them the amplitude of 1.0, must stay.
    none.SetInt("SG_ConnectionObject", 0);
    none.SetText("SG_name", "gen");
    none.SetDouble("SG_amplitude", 3.0);
    empty->RestoreFromSaved(none, 0);
    EXPECT_EQ(empty->GetName(), "Sine Generator") << "no connection: no settings";
    EXPECT_EQ(empty->GetGenerator().amplitude, 1.0);
    EXPECT_TRUE(empty->IsFirstConnection());
}

TEST_F(ProbeTest, ScopeProbesTakeTheFreeChannels) {
    std::vector<oProbe*> probes;
    // All four probes sit on the same contact, so a contact may be watched by several probes, and
    // what runs out is the channels.
    for (int i = 0; i < 4; ++i)
        probes.push_back(Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout")));
    EXPECT_EQ(probes[0]->GetChannel(), 1);
    EXPECT_EQ(probes[3]->GetChannel(), 4);
    EXPECT_EQ(Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout")), nullptr) << "none free";
    EXPECT_EQ(probes[2]->GetCaption(), "Oscilloscope Probe - Channel 3");
    EXPECT_EQ(probes[2]->GetBitmapId(), 1062);
    probes[2]->SetSelected(true);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1145);
    // Selecting a second time must change nothing. This would fail if the selected picture were
    // reached by adding a step to the number at every call.
    probes[2]->SetSelected(true);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1145);
    probes[2]->SetSelected(false);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1062);
    // Deleting a probe frees its channel.
    ASSERT_TRUE(Probes().Remove(probes[1]));
    EXPECT_TRUE(sheet->IsScopeChannelFree(2));
    EXPECT_FALSE(Singleton<oScope>::Instance().IsChannelEnabled(2));
    // Channels 1, 3 and 4 are still taken, so the new probe can only get the freed 2 and no higher
    // number.
    EXPECT_EQ(Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"))->GetChannel(), 2);
    // A probe whose contact is gone is removed with the dangling ones.
    oProbe unknown(&sheet->GetLayer(), sheet.get(), 7, &Singleton<oScope>::Instance());
    EXPECT_EQ(unknown.GetCaption(), "Oscilloscope Probe - Channel Unknown");
    EXPECT_EQ(unknown.AddSample(1.0), 0);
}

TEST_F(ProbeTest, FindingTheContactNearTheTip) {
    auto probe = Probes().MakeGenerator();
    probe->GetGenerator().SetDifferential(false);
    probe->ApplyGeneratorSettings();
    GrafUtil& layer = sheet->GetLayer();
    double w = 0, h = 0;
    pin->GetExtent(w, h);
    // The position is a corner of the contact, so half the width and half the height are added to
    // reach its middle.
    const DPoint centre(pin->GetPosition().x + w / 2, pin->GetPosition().y + h / 2);
    // FindContactNear takes a device point, as the mouse would give it, so the world point is
    // converted first.
    const IPoint at = layer.WorldToDevice(centre, true);
    EXPECT_EQ(probe->FindContactNear(at, sProbe::kTolerance), pin);
    // Only closer than the tolerance counts.
    const IPoint far = layer.WorldToDevice(DPoint(centre.x + 3.5, centre.y), true);
    EXPECT_EQ(probe->FindContactNear(far, sProbe::kTolerance), nullptr);
    // A differential probe passes over a contact without a partner.
    auto differential = Probes().MakeGenerator();
    // The same point and tolerance found the pin for the single-ended probe, so the missing
    // partner is the only reason for the miss here.
    EXPECT_EQ(differential->FindContactNear(at, sProbe::kTolerance), nullptr);
}

TEST_F(ProbeTest, AScopeProbeOfAChannelOutsideOneToFourIsLeftOut) {
    Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    const int probed = PinOf(*diff, "Vout")->GetObjectId();
    // The saved lines serve as a template for all four rounds. They are taken once, before the
    // first file is opened, as is the contact's id.
    const LineArray saved = BuildCircuitLines(*sheet);
    // The values are the two ends of the valid range and their neighbours outside it, where a
    // limit wrong by one would show.
    for (const int channel : {0, 1, 4, 5}) {
        // The file's probe block names the channel.
        LineArray lines;
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].find("\"KV20_Saved_Oprobe\"") == std::string::npos) {
                lines.push_back(saved[i]);
                continue;
            }
            // The block is written by hand, because a live probe would not be given a channel such
            // as 0 or 5 by the set.
            GenericVariableList block;
            block.SetInt("saved_drawable_id", probed);
            block.SetInt("myProbeChannelNumber", channel);
            block.Write(lines, "KV20_Saved_Oprobe");
            // The old block is skipped up to its end line, and the loop's own step then passes
            // over that line too. Otherwise the file would hold two blocks, or a stray end mark.
            while (saved[i].find("ENDSAVED_VARIABLES:") == std::string::npos)
                ++i;
        }
        const std::string path = Scratch("channel.kd2");
        ASSERT_TRUE(WriteCompressedLines(path, lines));
        const OpenResult opened = OpenCircuit(*sheet, path);
        // A bad channel does not make the open fail: the circuit is read without the probe, and
        // the user learns of it through the notice.
        ASSERT_TRUE(opened.Ok()) << opened.report;
        const bool kept = channel >= 1 && channel <= 4;
        EXPECT_EQ(Probes().GetScopeCount(), kept ? 1 : 0) << channel;
        const std::string report = "A scope probe of the circuit names channel " +
                                   std::to_string(channel) +
                                   "; the channels are 1 to 4. The probe was left out.";
        // Comparing with !kept checks both directions at once: the text must be there for 0 and 5
        // and must be missing for 1 and 4.
        EXPECT_EQ(opened.notice.find(report) != std::string::npos, !kept)
            << channel << ": " << opened.notice;
        if (kept) {
            // A valid channel is kept as saved and not handed out anew. For 4 the probe must come
            // back on channel 4, although 1 to 3 are free.
            EXPECT_TRUE(Singleton<oScope>::Instance().IsChannelEnabled(channel));
        }
    }
}

// A probe that the sheet's selection holds draws highlighted: a scope probe in
// its selected picture, a generator framed in the selection colour.
TEST_F(ProbeTest, SelectedProbesDrawHighlighted) {
    oProbe* scope = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    sProbe* generator = Probes().AddGeneratorAt(pin, false);
    ASSERT_TRUE(scope && generator);
    RecordingGrafTarget target;
    // The recording target is given an entry for each picture the probes may draw, in the normal
    // and the selected form, so that either one can turn up in its calls.
    for (int id : {oProbe::NormalBitmapOf(1), oProbe::SelectedBitmapOf(1),
                   generator->GetGenerator().GetPictureId()})
        target.resources.push_back({id, ISize{32, 32}});
    GrafUtil& layer = sheet->GetLayer();
    // The pictures drawn ("resource <id>") and the frames ("rect").
    auto drawn = [&] {
        target.calls.clear();
        layer.PushDC(&target);
        Probes().DrawAll();
        // The target is taken off the layer again at once, since it is local to this test while
        // the layer belongs to the sheet.
        layer.PushDC(nullptr);
        std::vector<std::string> seen;
        for (const std::string& call : target.calls)
            if (call.rfind("resource ", 0) == 0)
                seen.push_back(call.substr(0, call.find(' ', 9)));
            else if (call.rfind("rect ", 0) == 0)
                seen.push_back("rect");
        return seen;
    };
    auto has = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    SelectionManager& selection = Singleton<SelectionManager>::Instance();
    // The selection is one object for the whole program, so it is emptied first in case something
    // selected earlier is still in it.
    selection.Clear();
    std::vector<std::string> calls = drawn();
    EXPECT_TRUE(has(calls, "resource " + std::to_string(oProbe::NormalBitmapOf(1))));
    EXPECT_FALSE(has(calls, "resource " + std::to_string(oProbe::SelectedBitmapOf(1))));
    EXPECT_FALSE(has(calls, "rect")) << "no frame";
    selection.Select(scope);
    selection.Select(generator);
    calls = drawn();
    EXPECT_TRUE(has(calls, "resource " + std::to_string(oProbe::SelectedBitmapOf(1))));
    EXPECT_TRUE(has(calls, "rect")) << "the generator's frame";
    // The highlight comes from the selection at the time of drawing. The probe's own picture
    // number, which SetSelected changes, must stay the normal one.
    EXPECT_EQ(scope->GetBitmapId(), oProbe::NormalBitmapOf(1)) << "the probe keeps its own";
    // The selection outlives this test's sheet, so it must not keep pointers to probes that go
    // away with it.
    selection.Clear();
}

namespace {

// A scope probe as the sheet's list holds it: the contact and the channel.
using ScopeFacts = std::pair<std::string, int>;

// One row of the table: a way to change the probes, from the view, the model or the file, and the
// list it must lead to. All rows go through the same checks, so a new way of editing needs only a
// new row.
struct ScopeEdit {
    const char* edit;
    std::function<void(oProbe&)> apply; // the probe: the first one placed
    std::vector<ScopeFacts> expected;                     // the list afterwards, in order
};

} // namespace

// Every edit starts from one scope probe on Diff1's output (channel 1).
TEST_F(ProbeTest, ScopeProbesEditedOnEitherSideReadTheSameOnTheOther) {
    // The functions capture this and not the fixture's pointers, because SetUp runs again before
    // each edit and gives diff, in and the others new values.
    const std::vector<ScopeEdit> edits = {
        {"placed by the view's command (at the head)",
         [this](oProbe&) {
             ASSERT_TRUE(Probes().AddOscilloscopeProbe(PinOf(*in, "Vout")));
         },
         {{"InputCell1.Vout", 2}, {"Diff1.Vout", 1}}},
        {"dropped by the place state (at the end)",
         [this](oProbe&) {
             // MakeScope already reserves the next channel, here 2, while the probe is still
             // outside the list. AddScope then puts it at the end, whereas AddOscilloscopeProbe
             // puts its probe at the head, so the expected orders differ.
             std::unique_ptr<oProbe> probe = Probes().MakeScope();
             ASSERT_TRUE(probe);
             probe->AttachToDrawable(PinOf(*in, "Vpin"));
             Probes().AddScope(std::move(probe));
         },
         {{"Diff1.Vout", 1}, {"InputCell1.Vpin", 2}}},
        {"moved by the live probe (a drag's drop, the bus's Contact)",
         [this](oProbe& probe) {
             // The probe leaves its old contact before it takes the new one. It keeps its channel
             // on the way, so the expected list still says 1.
             probe.Detach();
             probe.AttachToDrawable(PinOf(*in, "Vout"));
         },
         {{"InputCell1.Vout", 1}}},
        {"deleted through its menu",
         [](oProbe& probe) { probe.OnContextCommand(sProbe::kDelete); },
         {}},
        {"deleted by the sheet's delete state",
         [this](oProbe&) {
             // The return value is the number of probes removed, so the second call, with an empty
             // list, must give 0.
             EXPECT_EQ(DeleteState(*sheet).RemoveOscilloscopeProbe(0), 1);
             EXPECT_EQ(DeleteState(*sheet).RemoveOscilloscopeProbe(0), 0) << "none left";
         },
         {}},
        {"gone with the CAM it watched",
         [this](oProbe&) {
             DeleteState deletion(*sheet);
             // Deleting the CAM takes away the watched contact, and the probe goes in the separate
             // step after it. Both steps are needed for the empty list expected here.
             deletion.DeleteCam(diff);
             deletion.RemoveDanglingProbes();
         },
         {}},
        {"read back from the circuit file",
         [this](oProbe&) {
             // A second probe is placed so that the order shows as well: with one probe alone, a
             // list read back to front would look right.
             ASSERT_TRUE(Probes().AddOscilloscopeProbe(PinOf(*in, "Vout")));
             const std::string path = Scratch("scopes.kd2");
             ASSERT_TRUE(SaveCircuitFile(path, *sheet));
             const OpenResult opened = OpenCircuit(*sheet, path);
             ASSERT_TRUE(opened.Ok()) << opened.report;
             Probes().ConnectAll();
         },
         {{"InputCell1.Vout", 2}, {"Diff1.Vout", 1}}},
        {"a new circuit", [this](oProbe&) { sheet->ResetForNewCircuit(); }, {}},
    };
    for (const ScopeEdit& e : edits) {
        SCOPED_TRACE(e.edit);
        // The edits share one gtest test, so the fixture is rebuilt by hand for each of them.
        // Taking down first and setting up after keeps the calls in balance with the ones gtest
        // makes around the test.
        TearDown();
        SetUp();
        oProbe* first = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
        ASSERT_TRUE(first);
        // Some edits delete this probe or replace the whole circuit, so first must not be used
        // after this call. The checks below start from the sheet's records.
        e.apply(*first);

        const ProbeRecordList& records = sheet->ScopeProbes();
        std::vector<ScopeFacts> listed;
        for (const ProbeRecord& r : records)
            listed.emplace_back(NameOf(r.contactId), r.channel);
        EXPECT_EQ(listed, e.expected);
        // The live probes are the records' views, in the list's order.
        const std::vector<oProbe*> live = Probes().Scopes();
        ASSERT_EQ(live.size(), records.size());
        EXPECT_EQ(sheet->GetScopeProbeCount(), static_cast<int>(records.size()));
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(records[i].live.get(), live[i]) << i;
            // The addresses are compared and not the values. A probe has to view the very record
            // that owns it, even after another one was inserted before it; a copy would read the
            // same now and differ after the next change.
            EXPECT_EQ(&live[i]->Record(), &records[i]) << i;
            EXPECT_EQ(live[i]->GetProbedId(), records[i].contactId) << i;
            EXPECT_EQ(live[i]->GetChannel(), records[i].channel) << i;
            ASSERT_TRUE(live[i]->FindProbedDrawable()) << i;
            // The contact stores the id of its probe, so a moved or reread probe must have renewed
            // this link too.
            EXPECT_EQ(live[i]->FindProbedDrawable()->GetScopeProbeId(), live[i]->GetObjectId());
        }
        // The channel table and the oscilloscope's channels follow the records.
        for (int channel = 0; channel <= 5; ++channel) {
            bool taken = false;
            for (const ScopeFacts& f : e.expected)
                taken = taken || f.second == channel;
            EXPECT_EQ(sheet->IsScopeChannelFree(channel), !taken && channel >= 1 && channel <= 4)
                << "channel " << channel;
            // The oscilloscope is asked only about channels it has, so 0 and 5 are checked against
            // the sheet's table alone.
            if (channel >= 1 && channel <= 4) {
                EXPECT_EQ(Singleton<oScope>::Instance().IsChannelEnabled(channel), taken)
                    << "channel " << channel;
            }
        }
        // The file's blocks are the records', in the list's order.
        std::vector<std::vector<int>> expectedBlocks;
        for (const ProbeRecord& r : records)
            expectedBlocks.push_back({r.contactId, r.channel});
        EXPECT_EQ(Blocks(BuildCircuitLines(*sheet), "KV20_Saved_Oprobe",
                         {"saved_drawable_id", "myProbeChannelNumber"}),
                  expectedBlocks);
    }
}

namespace {

// A generator as the sheet's list holds it: the contact it drives and, for a
// differential one, the pair's two terminals ("" for none).
struct GeneratorFacts {
    // The contacts are held by name because the objects, and the pointers to them, change with
    // every new SetUp and every read.
    std::string contact, positive, negative;
    // EXPECT_EQ on two vectors compares them element by element and needs this operator.
    bool operator==(const GeneratorFacts& o) const {
        return contact == o.contact && positive == o.positive && negative == o.negative;
    }
};

// gtest uses this to print the facts when a comparison fails. It finds the operator because it
// stands in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const GeneratorFacts& f) {
    return out << "{" << f.contact << ", " << f.positive << ", " << f.negative << "}";
}

// The counterpart of ScopeEdit for generators. The expected facts include both terminals, so a
// pair that lost one of them fails even if its main contact is right.
struct GeneratorEdit {
    const char* edit;
    std::function<void(sProbe&)> apply; // the probe: the first one placed
    std::vector<GeneratorFacts> expected;
};

} // namespace

// Every edit starts from one single-ended generator on input cell 1's pin.
TEST_F(ProbeTest, GeneratorsEditedOnEitherSideReadTheSameOnTheOther) {
    const GeneratorFacts onPin{"InputCell1.Vpin", "", ""};
    // For a pair the driven contact is the positive terminal itself, so that name appears twice. A
    // single-ended generator has id 0 for both terminals, which NameOf turns into "".
    const GeneratorFacts onPair{"Diff1.In_pos", "Diff1.In_pos", "Diff1.In_neg"};
    const std::vector<GeneratorEdit> edits = {
        {"placed differentially on a pair (at the head)",
         [this](sProbe&) { ASSERT_TRUE(Probes().AddGeneratorAt(neg, true)); },
         {onPair, onPin}},
        {"placed by the place state's drop",
         [this](sProbe&) {
             std::unique_ptr<sProbe> probe = Probes().MakeGenerator();
             probe->GetGenerator().SetDifferential(false);
             probe->ApplyGeneratorSettings();
             ASSERT_TRUE(probe->ConnectTo(PinOf(*in2, "Vpin"), false));
             // The probe is connected before the set takes it over. Unlike AddScope, AddGenerator
             // puts it at the head of the list, so it is expected before the first one.
             Probes().AddGenerator(std::move(probe));
         },
         {{"InputCell2.Vpin", "", ""}, onPin}},
        {"made differential through its menu",
         [this](sProbe& probe) {
             // The probe must first leave Vpin, which has no partner. On In_pos it is still
             // single-ended, and only the toggle after that adds In_neg.
             probe.Disconnect();
             ASSERT_TRUE(probe.ConnectTo(pos, false));
             probe.OnContextCommand(sProbe::kToggleMode);
         },
         {onPair}},
        {"moved by the live probe (a drag's drop, the bus's PrimaryContact)",
         [this](sProbe& probe) {
             probe.Disconnect();
             ASSERT_TRUE(probe.ConnectTo(PinOf(*in2, "Vpin"), false));
         },
         {{"InputCell2.Vpin", "", ""}}},
        {"deleted through its menu",
         [](sProbe& probe) { probe.OnContextCommand(sProbe::kDelete); },
         {}},
        {"deleted by the sheet's delete state",
         [this](sProbe&) {
             EXPECT_EQ(DeleteState(*sheet).RemoveGeneratorProbe(0), 1);
             EXPECT_EQ(DeleteState(*sheet).RemoveGeneratorProbe(0), 0) << "none left";
         },
         {}},
        {"read back from the circuit file (in the file's order)",
         [this](sProbe&) {
             ASSERT_TRUE(Probes().AddGeneratorAt(neg, true));
             const std::string path = Scratch("generators.kd2");
             ASSERT_TRUE(SaveCircuitFile(path, *sheet));
             const OpenResult opened = OpenCircuit(*sheet, path);
             ASSERT_TRUE(opened.Ok()) << opened.report;
             Probes().ConnectAll();
         },
         {onPair, onPin}},
        {"a new circuit", [this](sProbe&) { sheet->ResetForNewCircuit(); }, {}},
    };
    for (const GeneratorEdit& e : edits) {
        SCOPED_TRACE(e.edit);
        // As with the scope probes, each edit gets a fresh sheet, so the outcome of one row cannot
        // depend on the row before it.
        TearDown();
        SetUp();
        sProbe* first = Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false);
        ASSERT_TRUE(first);
        e.apply(*first);

        const ProbeRecordList& records = sheet->GeneratorProbes();
        std::vector<GeneratorFacts> listed;
        for (const ProbeRecord& r : records)
            listed.push_back({NameOf(r.contactId), NameOf(r.positiveId), NameOf(r.negativeId)});
        EXPECT_EQ(listed, e.expected);
        const std::vector<sProbe*> live = Probes().Generators();
        ASSERT_EQ(live.size(), records.size());
        EXPECT_EQ(sheet->GetGeneratorProbeCount(), static_cast<int>(records.size()));
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(records[i].live.get(), live[i]) << i;
            EXPECT_EQ(&live[i]->Record(), &records[i]) << i;
            EXPECT_EQ(live[i]->GetConnectedId(), records[i].contactId) << i;
            EXPECT_EQ(live[i]->GetPositiveId(), records[i].positiveId) << i;
            EXPECT_EQ(live[i]->GetNegativeId(), records[i].negativeId) << i;
            // A negative terminal in the record is what marks a generator as differential, and the
            // probe's own answer must agree with it.
            EXPECT_EQ(live[i]->IsDifferential(), records[i].negativeId != 0) << i;
            // The contacts it drives name i
            for (int id : {records[i].contactId, records[i].negativeId}) {
                if (auto* driven = dynamic_cast<Contact*>(GetObjectById(id))) {
                    EXPECT_EQ(driven->GetSourceProbe(), live[i]) << NameOf(id);
                }
            }
        }
        std::vector<std::vector<int>> expectedBlocks;
        for (const ProbeRecord& r : records)
            expectedBlocks.push_back({r.contactId, r.positiveId, r.negativeId});
        EXPECT_EQ(Blocks(BuildCircuitLines(*sheet), "KV20_Saved_Sprobe",
                         {"SG_ConnectionObject", "SG_PosDrawableID", "SG_NegDrawableID"}),
                  expectedBlocks);
    }
}

// A circuit read and saved again keeps its generators in the file's order, so
// that a load and a save leave the file as it was; three generators, so that a
// list read back to front shows.
TEST_F(ProbeTest, ALoadAndASaveKeepTheGeneratorsInTheFilesOrder) {
    ASSERT_TRUE(Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false));
    ASSERT_TRUE(Probes().AddGeneratorAt(neg, true));
    // Each generator goes to the head, so the list reads InputCell2, the pair, InputCell1. Read
    // back to front it would begin with InputCell1.
    ASSERT_TRUE(Probes().AddGeneratorAt(PinOf(*in2, "Vpin"), false));
    auto listed = [this] {
        std::vector<GeneratorFacts> facts;
        for (const ProbeRecord& r : sheet->GeneratorProbes())
            facts.push_back({NameOf(r.contactId), NameOf(r.positiveId), NameOf(r.negativeId)});
        return facts;
    };
    const std::vector<GeneratorFacts> placed = listed();
    ASSERT_EQ(placed.size(), 3u);
    std::vector<std::vector<int>> before;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::string path = Scratch("order" + std::to_string(round) + ".kd2");
        ASSERT_TRUE(SaveCircuitFile(path, *sheet));
        const OpenResult opened = OpenCircuit(*sheet, path);
        ASSERT_TRUE(opened.Ok()) << opened.report;
        Probes().ConnectAll();
        // The names are compared with the list as first placed, in both rounds, so a change of
        // order cannot cancel itself out over two reads.
        EXPECT_EQ(listed(), placed);
        const std::vector<std::vector<int>> blocks =
            Blocks(BuildCircuitLines(*sheet), "KV20_Saved_Sprobe",
                   {"SG_ConnectionObject", "SG_PosDrawableID", "SG_NegDrawableID"});
        // In round 1 there is no earlier save to compare with. In round 2 the raw ids must match
        // too, so a read has to keep the objects' ids and not only their names.
        if (round == 2) {
            EXPECT_EQ(blocks, before) << "the second save writes what the first did";
        }
        before = blocks;
    }
}

// Without the simulator's probes a record keeps its block as read: the contact
// it names is the block's; a live probe takes the facts out of the block. A copy
// of a record has the same facts and no live probe.
TEST_F(ProbeTest, ARecordNamesItsContactByItsBlockUntilALiveProbeTakesIt) {
    struct Row {
        ProbeRecord::Kind kind;
        const char* variable; // the id variable the block holds (null: none)
        int value;
        int contactId;
    };
    const Row rows[] = {
        {ProbeRecord::Scope, "saved_drawable_id", 12, 12},
        {ProbeRecord::Scope, "saved_drawable_id", 0, 0},
        {ProbeRecord::Scope, "SG_ConnectionObject", 12, 0}, // a generator's name
        {ProbeRecord::Scope, nullptr, 0, 0},
        {ProbeRecord::Generator, "SG_ConnectionObject", 7, 7},
        {ProbeRecord::Generator, "SG_PosDrawableID", 7, 0}, // a terminal, not the contact
        {ProbeRecord::Generator, "saved_drawable_id", 7, 0},
    };
    for (const Row& row : rows) {
        // A row without a variable has a null name, from which no std::string may be made, so it
        // gets a text of its own.
        SCOPED_TRACE(std::string(row.variable ? row.variable : "no id") + " " +
                     std::to_string(row.kind));
        ProbeRecord record(row.kind);
        if (row.variable)
            record.variables.SetInt(row.variable, row.value);
        // 99 appears in no row, so if ContactId() read the field without a live probe, every row
        // would fail.
        record.contactId = 99; // no live probe: the field is not read
        EXPECT_EQ(record.ContactId(), row.contactId);
        // The copy is made from a record that has only its block, so the block has to be copied
        // along for the id to come out the same.
        const ProbeRecord copy = record;
        EXPECT_EQ(copy.ContactId(), row.contactId);
        EXPECT_EQ(copy.kind, row.kind);
    }
    sProbe* generator = Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false);
    ASSERT_TRUE(generator);
    // This is a reference to the record in the sheet's list. Taken by value it would already be a
    // copy, without the live probe the next checks need.
    ProbeRecord& viewed = sheet->GeneratorProbes()[0];
    EXPECT_EQ(viewed.ContactId(), PinOf(*in, "Vpin")->GetObjectId());
    EXPECT_EQ(viewed.variables.GetCount(), 0) << "the live probe holds the facts";
    const ProbeRecord copy = viewed;
    // The record owns its live probe, and a probe views one record only, so a copy must come
    // without one.
    EXPECT_FALSE(copy.live);
    // The field is compared here and not ContactId(), which goes by the block when there is no
    // live probe, and the block is empty by now.
    EXPECT_EQ(copy.contactId, viewed.contactId);
    EXPECT_EQ(sheet->GetGeneratorProbeCount(), 1) << "the copy is in no list";
}
