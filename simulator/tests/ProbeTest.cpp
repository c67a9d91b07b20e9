// The probes on a sheet: connecting and disconnecting a signal-source probe
// (single-ended and differential, with the pair's terminals), the contacts
// they may take, their menus, their saved blocks through the circuit file,
// and the scope probes with their channels.
#include "simulator/tests/SimulatorFixture.h"

#include "app/SelectionManager.h"
#include "document/CircuitFile.h"
#include "simulator/oScope.h"
#include "wiring/WireSheet.h"

namespace {

class ProbeTest : public SimulatorTest {
protected:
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
        ASSERT_TRUE(in);
        pin = PinOf(*in, "Vpin");
    }

    chip* c = nullptr;
    CAMg* diff = nullptr;
    CAMg* in = nullptr;
    Contact *pos = nullptr, *neg = nullptr, *pin = nullptr;
};

} // namespace

// The traces' staleness is one flag, the oscilloscope's: a change of the circuit that
// the model reports through the sheet (the wiring code's seam) is what the scope
// reads, after a run cleared it and again after the next run.
TEST_F(ProbeTest, TheSheetsChangesMakeTheScopesTracesStale) {
    oScope& scope = Singleton<oScope>::Instance();
    WireSheet& wiringSeam = *sheet;
    for (int run = 1; run <= 2; ++run) {
        scope.SetTracesStale(false); // what the end of a run does
        EXPECT_FALSE(scope.AreTracesStale()) << "run " << run;
        wiringSeam.SetTracesStale();
        EXPECT_TRUE(scope.AreTracesStale()) << "run " << run;
    }
}

TEST_F(ProbeTest, TerminalsOfAPair) {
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
    for (const char* name : {"", "os", "Vpin", "In_pos_", "posX", "In_neg"})
        EXPECT_FALSE(sProbe::NameEndsWithPos(name)) << name;
    EXPECT_FALSE(sProbe::NameEndsWithNeg("In_pos"));
}

TEST_F(ProbeTest, ADifferentialProbeDrivesBothTerminals) {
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
    EXPECT_FALSE(probe->IsFirstConnection());
    const double t = 3e-6;
    sigGen reference = probe->GetGenerator();
    const double v = reference.WaveformValue(t);
    EXPECT_DOUBLE_EQ(pos->GetValueAt(t), 2.0 + v * 0.5);
    EXPECT_DOUBLE_EQ(neg->GetValueAt(t), 2.0 - v * 0.5);
    // A contact this probe drives is accepted again, another probe is refused.
    EXPECT_TRUE(probe->CanConnectTo(pos));
    auto other = Probes().MakeGenerator();
    EXPECT_FALSE(other->CanConnectTo(pos));
    EXPECT_FALSE(other->CanConnectTo(PinOf(*diff, "Vout"))) << "not a chip pin";

    ASSERT_TRUE(probe->Disconnect());
    EXPECT_EQ(pos->GetSourceProbe(), nullptr);
    EXPECT_EQ(neg->GetSourceProbe(), nullptr);
    EXPECT_EQ(probe->GetConnectedId(), 0);
    EXPECT_FALSE(probe->Disconnect()) << "nothing left to let go";
}

TEST_F(ProbeTest, APairWithoutItsNegativeTerminalIsNotTaken) {
    neg->SetName("In_other");
    auto probe = Probes().MakeGenerator();
    EXPECT_FALSE(probe->ConnectTo(pos, false));
    EXPECT_EQ(pos->GetSourceProbe(), nullptr) << "the positive terminal is let go again";
    EXPECT_EQ(probe->GetConnectedId(), 0);
    EXPECT_TRUE(probe->IsFirstConnection()) << "no chip defaults for a failed connection";
    EXPECT_FALSE(probe->ConnectTo(nullptr, false));
}

TEST_F(ProbeTest, DisconnectingAfterThePositiveTerminalIsGone) {
    sProbe* probe = Probes().AddGeneratorAt(pos, true);
    ASSERT_TRUE(probe);
    const int negativeId = neg->GetObjectId();
    // The CAM's pair is rebuilt without its positive contact.
    diff->DeleteContacts();
    auto negative = std::make_unique<Contact>("In_neg", diff, 20);
    Contact* kept = negative.get();
    ASSERT_TRUE(kept->TakeOverFreeId(negativeId));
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
    ProbeMenu menu = probe->GetContextMenu();
    EXPECT_EQ(menu.title, "Signal Generator Context Menu");
    ASSERT_TRUE(menu.Find(sProbe::kToggleMode));
    EXPECT_EQ(menu.Find(sProbe::kToggleMode)->text, "Differential");
    EXPECT_FALSE(menu.Find(sProbe::kToggleMode)->enabled) << "Vpin has no partner";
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
    EXPECT_FALSE(probe->OnContextCommand(4711));
    // A single-ended probe on a terminal may become differential.
    auto onPair = Probes().MakeGenerator();
    onPair->GetGenerator().SetDifferential(false);
    onPair->ApplyGeneratorSettings();
    ASSERT_TRUE(onPair->ConnectTo(pos, false));
    EXPECT_TRUE(onPair->GetContextMenu().Find(sProbe::kToggleMode)->enabled);
    EXPECT_TRUE(onPair->OnContextCommand(sProbe::kToggleMode));
    EXPECT_TRUE(onPair->IsDifferential());
    EXPECT_EQ(neg->GetSourceProbe(), onPair.get());
    EXPECT_EQ(onPair->GetContextMenu().Find(sProbe::kToggleMode)->text, "Single-ended");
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
    generator->ApplyGeneratorSettings();
    sProbe* pair = Probes().AddGeneratorAt(neg, true);
    ASSERT_TRUE(pair);
    oProbe* scopeProbe = Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    ASSERT_TRUE(scopeProbe);
    EXPECT_EQ(scopeProbe->GetChannel(), 1);
    const std::string path = Scratch("probes.kd2");
    ASSERT_TRUE(SaveCircuitFile(path, *sheet));

    const LineArray before = BuildCircuitLines(*sheet);
    {
        const OpenResult opened = OpenCircuit(*sheet, path);
        ASSERT_TRUE(opened.Ok()) << opened.report;
    }
    ProbeSet& read = Probes();
    ASSERT_EQ(read.GetGeneratorCount(), 2);
    ASSERT_EQ(read.GetScopeCount(), 1);
    // The list is newest first; a read puts each block at the head again.
    const sProbe* pulse = read.Generators()[0].get();
    const sProbe* differential = read.Generators()[1].get();
    ASSERT_FALSE(pulse->IsDifferential());
    EXPECT_EQ(pulse->GetName(), "Pulse Generator");
    EXPECT_EQ(pulse->GetGenerator().amplitude, 0.75);
    EXPECT_EQ(pulse->GetGenerator().pulsePeriod, 4e-5);
    EXPECT_EQ(pulse->GetGenerator().phase, -30);
    EXPECT_FALSE(pulse->IsFirstConnection());
    EXPECT_TRUE(differential->IsDifferential());
    CAMg* cell = FindIOCell(*Singleton<ChipManager>::Instance().GetChips().front(), "InputCell1");
    ASSERT_TRUE(cell);
    EXPECT_EQ(const_cast<sProbe*>(pulse)->GetConnectedDrawable(), PinOf(*cell, "Vpin"));
    read.ConnectAll(); // as a paint or a run does
    EXPECT_EQ(PinOf(*cell, "Vpin")->GetSourceProbe(), pulse) << "the contact is driven again";
    oProbe* probe = read.Scopes()[0].get();
    EXPECT_EQ(probe->GetChannel(), 1);
    ASSERT_TRUE(probe->GetProbedDrawable());
    EXPECT_EQ(probe->GetProbedDrawable()->GetName(), "Vout");
    EXPECT_FALSE(sheet->IsScopeChannelFree(1));
    EXPECT_TRUE(Singleton<oScope>::Instance().IsChannelEnabled(1));
    // Saved again, the file holds the same blocks (the generators in the
    // order the read left them).
    const LineArray after = BuildCircuitLines(*sheet);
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
    EXPECT_EQ(v.GetAt(1)->GetName(), "saved_drawable_id");
    EXPECT_EQ(v.GetAt(1)->GetInt(), PinOf(*diff, "Vout")->GetObjectId());
    EXPECT_EQ(v.GetAt(2)->GetName(), "myProbeChannelNumber");
    lines.clear();
    generator->saveCircuitVariables(lines);
    EXPECT_EQ(lines.front(), "\n");
    EXPECT_EQ(lines.back(), "\n");
    EXPECT_NE(lines[1].find("\"KV20_Saved_Sprobe\""), std::string::npos);
    ASSERT_TRUE(v.Read(lines));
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
    older.SetInt("ConnectionObject", pin->GetObjectId());
    probe->RestoreFromSaved(older, 0);
    EXPECT_FALSE(probe->IsDifferential()) << "the older key: single-ended";
    EXPECT_EQ(probe->GetConnectedId(), pin->GetObjectId());

    auto empty = Probes().MakeGenerator();
    GenericVariableList none;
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
    for (int i = 0; i < 4; ++i)
        probes.push_back(Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout")));
    EXPECT_EQ(probes[0]->GetChannel(), 1);
    EXPECT_EQ(probes[3]->GetChannel(), 4);
    EXPECT_EQ(Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout")), nullptr) << "none free";
    EXPECT_EQ(probes[2]->GetCaption(), "Oscilloscope Probe - Channel 3");
    EXPECT_EQ(probes[2]->GetBitmapId(), 1062);
    probes[2]->SetSelected(true);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1145);
    probes[2]->SetSelected(true);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1145);
    probes[2]->SetSelected(false);
    EXPECT_EQ(probes[2]->GetBitmapId(), 1062);
    // Deleting a probe frees its channel.
    ASSERT_TRUE(Probes().Remove(probes[1]));
    EXPECT_TRUE(sheet->IsScopeChannelFree(2));
    EXPECT_FALSE(Singleton<oScope>::Instance().IsChannelEnabled(2));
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
    const DPoint centre(pin->GetPosition().x + w / 2, pin->GetPosition().y + h / 2);
    const IPoint at = layer.WorldToDevice(centre, true);
    EXPECT_EQ(probe->FindContactNear(at, sProbe::kTolerance), pin);
    // Only closer than the tolerance counts.
    const IPoint far = layer.WorldToDevice(DPoint(centre.x + 3.5, centre.y), true);
    EXPECT_EQ(probe->FindContactNear(far, sProbe::kTolerance), nullptr);
    // A differential probe passes over a contact without a partner.
    auto differential = Probes().MakeGenerator();
    EXPECT_EQ(differential->FindContactNear(at, sProbe::kTolerance), nullptr);
}

TEST_F(ProbeTest, AScopeProbeOfAChannelOutsideOneToFourIsLeftOut) {
    Probes().AddOscilloscopeProbe(PinOf(*diff, "Vout"));
    const int probed = PinOf(*diff, "Vout")->GetObjectId();
    const LineArray saved = BuildCircuitLines(*sheet);
    for (const int channel : {0, 1, 4, 5}) {
        // The file's probe block names the channel.
        LineArray lines;
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].find("\"KV20_Saved_Oprobe\"") == std::string::npos) {
                lines.push_back(saved[i]);
                continue;
            }
            GenericVariableList block;
            block.SetInt("saved_drawable_id", probed);
            block.SetInt("myProbeChannelNumber", channel);
            block.Write(lines, "KV20_Saved_Oprobe");
            while (saved[i].find("ENDSAVED_VARIABLES:") == std::string::npos)
                ++i;
        }
        const std::string path = Scratch("channel.kd2");
        ASSERT_TRUE(WriteCompressedLines(path, lines));
        const OpenResult opened = OpenCircuit(*sheet, path);
        ASSERT_TRUE(opened.Ok()) << opened.report;
        const bool kept = channel >= 1 && channel <= 4;
        EXPECT_EQ(Probes().GetScopeCount(), kept ? 1 : 0) << channel;
        const std::string report = "A scope probe of the circuit names channel " +
                                   std::to_string(channel) +
                                   "; the channels are 1 to 4. The probe was left out.";
        EXPECT_EQ(opened.notice.find(report) != std::string::npos, !kept)
            << channel << ": " << opened.notice;
        if (kept) {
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
    for (int id : {oProbe::NormalBitmapOf(1), oProbe::SelectedBitmapOf(1),
                   generator->GetGenerator().GetPictureId()})
        target.resources.push_back({id, ISize{32, 32}});
    GrafUtil& layer = sheet->GetLayer();
    // The pictures drawn ("resource <id>") and the frames ("rect").
    auto drawn = [&] {
        target.calls.clear();
        layer.PushDC(&target);
        Probes().DrawAll();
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
    EXPECT_EQ(scope->GetBitmapId(), oProbe::NormalBitmapOf(1)) << "the probe keeps its own";
    selection.Clear();
}
