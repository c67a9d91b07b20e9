// The filter tool's main road against a KD20 started for automation in this test's own session
// bus: an elliptic band pass of order 6 designed in the program's model and sent through its
// Send Filter command; the CAMs, their options, parameters, clock and wires found in KD20; the
// circuit saved and routed by the suite's own tool, the response of what KD20 realised; the
// circuit's simulation in KD20's simulator at the pass-band centre and edges and at the
// stop-band edges; the CAMs read back through Update Filter; a KD20 lost in the middle of a
// send, restarted once; first-order low passes of either sign, each with its polarity; and a
// high pass with the hold CAM in front of it on a KV675R4.
#include "Kd20BusFixture.h"

#include "filtertool/ui/tests/FilterFixture.h"

#include "filtertool/CamLibraryNames.h"
#include "filtertool/link/FilterBuild.h"
#include "filtertool/link/FilterInstances.h"
#include "filtertool/link/LinkedDesigner.h"
#include "filtertool/ui/FilterCommands.h"

#include <QDBusObjectPath>
#include <QDir>

#include <charconv>
#include <cmath>
#include <complex>
#include <fstream>

namespace kfilter {
namespace {

using namespace bustest;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string Text(const QVariant& v) {
    return v.toString().toStdString();
}

Kd20Object Item(const Kd20Object& collection, const char* iface, const QVariant& key) {
    return collection.CallRef(iface, "Item", {Variant(key)});
}

Kd20Object Contact(const Kd20Object& camOrCell, const char* iface, const char* name) {
    return Item(camOrCell.Ref(iface, "Contacts"), "IContacts", name);
}

bool SameNet(const Kd20Object& a, const Kd20Object& b) {
    return a
        .Call("IContact", "IsConnected", {Variant(QVariant::fromValue(QDBusObjectPath(b.Path())))})
        .toBool();
}

double Decibels(double ratio) {
    return 20 * std::log10(ratio);
}

QVariant PathOf(const Kd20Object& o) {
    return Variant(QVariant::fromValue(QDBusObjectPath(o.Path())));
}

// One scope probe's trace as kd2 simulate writes it (the oscilloscope's export): the time
// and the sample of every completed step.
struct Trace {
    std::vector<double> time, value;
};

Trace ReadTrace(const std::string& path) {
    Trace trace;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // the header
    const auto number = [](const char*& p, const char* end, double& v) {
        while (p < end && (*p == ' ' || *p == ','))
            ++p;
        const auto [next, error] = std::from_chars(p, end, v);
        p = next;
        return error == std::errc();
    };
    while (std::getline(in, line)) {
        const char* p = line.data();
        const char* end = p + line.size();
        double t = 0, v = 0;
        if (number(p, end, t) && number(p, end, v)) {
            trace.time.push_back(t);
            trace.value.push_back(v);
        }
    }
    return trace;
}

// The phasor of the trace's component at `hz` over the whole periods of its end that begin at
// or after `from` (seconds): its amplitude and its phase against the time origin.
std::complex<double> Phasor(const Trace& trace, double hz, double from) {
    if (trace.time.empty())
        return 0;
    const double last = trace.time.back();
    const double periods = std::floor((last - from) * hz);
    const double begin = last - periods / hz;
    std::complex<double> sum;
    int n = 0;
    for (std::size_t k = 0; k < trace.time.size(); ++k)
        if (trace.time[k] > begin) {
            sum += trace.value[k] * std::polar(1.0, -2 * M_PI * hz * trace.time[k]);
            ++n;
        }
    return n > 0 && periods >= 1 ? 2.0 * sum / double(n) : 0;
}

// KD20's simulation of its circuit, driven as a user drives it: a sine generator on an
// input cell's pin and scope probes on the chain's input and on the output cell's pin,
// placed through the automation model; for each frequency the circuit is saved and
// simulated headless by kd2 (the compiled models), all frequencies at once. The gain is the
// steady-state amplitude at the output over the one at the input, from the whole periods
// after `settle` seconds of a run of `settle + window`.
class SimulatedResponse {
public:
    // `input` and `output` are probed; kd2 names them "CELL/PIN" (`inputName`, `outputName`).
    // The circuits and traces go into `folder` (ending in "/").
    SimulatedResponse(const Kd20Object& root, const std::string& folder,
                      const Kd20Object& generatorPin, const Kd20Object& input,
                      const std::string& inputName, const Kd20Object& output,
                      const std::string& outputName)
        : m_root(root), m_folder(folder), m_input(inputName), m_output(outputName) {
        const Kd20Object simulator = m_root.Ref("IApplication", "Simulator");
        m_generator = simulator.Ref("ISimulator", "SignalGenerators")
                          .CallRef("ISignalGenerators", "Add", {PathOf(generatorPin)},
                                   {{"genType", 1}}, true);
        // A sine of a quarter volt: every section's outputs stay far inside their +-4 V.
        m_generator.Set("ISignalGenerator", "WaveForm", 0);
        m_generator.Set("ISignalGenerator", "Amplitude", 0.25);
        const Kd20Object probes = simulator.Ref("ISimulator", "Probes");
        probes.CallRef("IProbes", "Add", {PathOf(input)});
        probes.CallRef("IProbes", "Add", {PathOf(output)});
    }

    // The gain in dB at each frequency (Hz); a run that fails is a test failure and NaN.
    std::vector<double> GainsDb(const std::string& stem, const std::vector<double>& hz,
                                double settle, double window) {
        std::vector<double> gains;
        for (const std::complex<double> r : Responses(stem, hz, settle, window))
            gains.push_back(Decibels(std::abs(r)));
        return gains;
    }

    // The output's phasor over the input's at each frequency (Hz): the response with its sign;
    // a run that fails is a test failure and NaN.
    std::vector<std::complex<double>> Responses(const std::string& stem,
                                                const std::vector<double>& hz, double settle,
                                                double window) {
        const Kd20Object simulator = m_root.Ref("IApplication", "Simulator");
        simulator.Set("ISimulator", "StartTime", 0.0);
        simulator.Set("ISimulator", "EndTime", (settle + window) * 1000);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (std::size_t i = 0; i < hz.size(); ++i) {
            m_generator.Set("ISignalGenerator", "Frequency", hz[i] / 1000);
            const std::string circuit = m_folder + stem + std::to_string(i) + ".kd2";
            m_root.Ref("IApplication", "Document")
                .Call("IDocument", "SaveAs", {Q(circuit)}, {{"addToRecentFiles", false}}, true);
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QString(KV_BINARY_DIR) + "/bin/kd2",
                               {"simulate", Q(circuit), "--out", Q(m_folder)});
        }
        std::vector<std::complex<double>> responses;
        for (std::size_t i = 0; i < hz.size(); ++i) {
            SCOPED_TRACE(std::to_string(hz[i]) + " Hz");
            QProcess& run = *runs[i];
            EXPECT_TRUE(run.waitForFinished(120000));
            const std::string report = run.readAllStandardOutput().toStdString();
            EXPECT_EQ(run.exitCode(), 0) << report << run.readAllStandardError().toStdString();
            const std::complex<double> in =
                Phasor(ReadTrace(Csv(report, m_input)), hz[i], settle);
            const std::complex<double> out =
                Phasor(ReadTrace(Csv(report, m_output)), hz[i], settle);
            EXPECT_GT(std::abs(in), 0) << report;
            responses.push_back(std::abs(in) > 0 ? out / in : std::nan(""));
        }
        return responses;
    }

private:
    // The CSV file that kd2's report gives for the probe: "channel N (NAME): ... -> PATH".
    static std::string Csv(const std::string& report, const std::string& probed) {
        const std::size_t at = report.find("(" + probed + "):");
        const std::size_t arrow = report.find("-> ", at);
        if (at == std::string::npos || arrow == std::string::npos) {
            ADD_FAILURE() << "no trace of " << probed << " in\n" << report;
            return {};
        }
        return report.substr(arrow + 3, report.find('\n', arrow) - arrow - 3);
    }

    Kd20Object m_root, m_generator;
    std::string m_folder, m_input, m_output;
};

// The program's designer, but KD20 is killed as the build begins when the test asks.
class KillingDesigner : public LinkedDesigner {
public:
    std::function<void()> kill;
    void BuildChain(FilterInstance& instance, CamPtrArray& chain) override {
        if (kill)
            kill();
        LinkedDesigner::BuildChain(instance, chain);
    }
};

class BuildTest : public FilterAppTest {
protected:
    static void SetUpTestSuite() {
        // Before the fixture points XDG_DATA_HOME elsewhere: the bus reads the service file
        // from the folder it was started with.
        Register(true);
    }
    void SetUp() override {
        FilterAppTest::SetUp();
        link().SetFeedback(&m_seen);
        link().SetStarter([] { return Kd20Connection::Start(); });
        link().Clear();
        link().BeginCommand();
        StartAndAttachKd20(m_kd20);
        InstallFilterDesigner(&m_designer);
    }
    void TearDown() override {
        SetSectionCamCheck(nullptr);
        FilterAppTest::TearDown();
        if (link().IsLinked())
            QuitAndWait(link().Application());
        link().Clear();
        link().SetFeedback(nullptr);
        if (m_kd20) {
            m_kd20->waitForFinished(10000);
            m_kd20.reset();
        }
    }
    static DesignerLink& link() { return DesignerLink::Instance(); }
    Kd20Object Root() { return link().Application().Root(); }
    Kd20Object Chips() {
        return Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    }
    // The program, attached to the test's KD20 as KD20's Tools menu starts it.
    bool StartProgram() { return Start({"/processid:" + std::to_string(m_kd20->processId())}); }
    // The elliptic band pass of order 6 (three sections) of the test: centre 1 kHz, pass band
    // 300 Hz wide with 1 dB ripple, 35 dB down 1200 Hz wide.
    // With 60 dB of attenuation the design needs 8 poles (four sections).
    void DesignBandPass(double attenuation = 35, int poles = 6) {
        Filter& f = ActiveFilter();
        f.SetApproximationType(3);
        ASSERT_TRUE(f.SetBandPass(1000, 300, 1, 1200, attenuation));
        ASSERT_TRUE(f.Design());
        ASSERT_EQ(f.GetPoleCount(3), poles);
        const FilterUpdateHint all;
        View().UpdateAllViews(&all);
    }
    std::string SaveCircuit(const std::string& name) {
        const std::string path = Path(name);
        Root()
            .Ref("IApplication", "Document")
            .Call("IDocument", "SaveAs", {Q(path)}, {{"addToRecentFiles", false}}, true);
        return path;
    }
    // The saved circuit routes: the suite's own check places every CAB of the chip.
    static void ExpectEveryCabPlaced(const std::string& circuit) {
        QProcess check;
        check.start(QString(KV_BINARY_DIR) + "/bin/kd2", {"check", Q(circuit)});
        ASSERT_TRUE(check.waitForFinished(60000));
        const std::string report = check.readAllStandardOutput().toStdString();
        EXPECT_NE(report.find("CAB 1 (LOC"), std::string::npos) << report;
        EXPECT_EQ(report.find("(--)"), std::string::npos) << report;
    }

    // The simulation from the first input cell's pin (the chain's input on its output) to the
    // first output cell's pin of the chip.
    SimulatedResponse CellToCellResponse(const Kd20Object& chip) {
        const Kd20Object cells = chip.Ref("IChip", "IOCells");
        const Kd20Object inputCell = Item(cells, "IIOCells", "InputCell1");
        const Kd20Object outputCell = Item(cells, "IIOCells", "OutputCell1");
        return SimulatedResponse(Root(), Path(""), Contact(inputCell, "IIOCell", "Vpin"),
                                 Contact(inputCell, "IIOCell", "Vout"), "InputCell1/Vout",
                                 Contact(outputCell, "IIOCell", "Vpin"), "OutputCell1/Vpin");
    }
    // The transfer function of the values KD20 reports as realised by the chain's CAMs.
    static TransferFunction RealisedResponse(const CamPtrArray& chain) {
        TransferFunction realised;
        realised.DeleteAllSections();
        for (int i = 0; i < chain.GetSize(); ++i)
            realised.AddSection(chain.GetAt(i).ToStandardBiquad(false));
        return realised;
    }

    // kd2 layout of the circuit saved under the name: the places where objects of the sheet
    // lie on each other (none: "").
    std::string LayoutFaults(const std::string& name) {
        QProcess kd2;
        kd2.start(QString(KV_BINARY_DIR) + "/bin/kd2", {"layout", Q(SaveCircuit(name))});
        EXPECT_TRUE(kd2.waitForFinished(60000));
        const std::string faults = kd2.readAllStandardOutput().toStdString();
        EXPECT_EQ(kd2.exitCode(), faults.empty() ? 0 : 3) << kd2.readAllStandardError().data();
        return faults;
    }
    // The assumed size of a filter CAM as at program start (a build before measures it).
    static void AssumeStartSizes() {
        BuildContext::Instance().camWidth = 3.26666;
        BuildContext::Instance().camHeight = 2.33333;
    }
    // The design of one second-order low pass at 1 kHz.
    void DesignOneLowPass() {
        const double w = 2 * M_PI * 1000;
        ActiveFilter().SetCustomTransferFunction(TransferFunction(std::make_unique<StandardBiquad>(
            Polynomial(0, 0, w * w), Polynomial(1, w / 0.707, w * w))));
        const FilterUpdateHint all;
        View().UpdateAllViews(&all);
    }
    static Kd20Object ChipClock(const Kd20Object& chip, int type) {
        return Item(chip.Ref("IChip", "Clocks"), "IChipClocks", type);
    }
    static int ClockOfCam(const Kd20Object& cam, const char* input = "A") {
        return Item(cam.Ref("ICam", "Clocks"), "ICamClocks", input)
            .Ref("ICamClock", "ChipClock")
            .Get("IChipClock", "Type")
            .toInt();
    }

    void SendFirstOrderLowPassesOfEitherSign(int chipType);
    void SendSecondOrderLowPassOfSign(double gain, const char* pol);
    // The CAMs of the active instance's chain in KD20, in order.
    std::vector<Kd20Object> ChainInKd20() {
        std::vector<Kd20Object> cams;
        const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
        for (int i = 0; i < chain.GetSize(); ++i)
            cams.push_back(FindCamOnChipByFilterGuid(FindChipByFilterGuid(chain.GetAt(i).chipGuid),
                                                     chain.GetAt(i).camGuid));
        return cams;
    }
    // The user's wires from the chip's first input cell to the chain and from the chain to
    // its first output cell.
    static void WireToCells(const Kd20Object& chip, const std::vector<Kd20Object>& cams) {
        const Kd20Object cells = chip.Ref("IChip", "IOCells");
        Contact(Item(cells, "IIOCells", "InputCell1"), "IIOCell", "Vout")
            .Call("IContact", "ConnectWire", {PathOf(Contact(cams.front(), "ICam", "In"))});
        Contact(cams.back(), "ICam", "Out")
            .Call("IContact", "ConnectWire",
                  {PathOf(Contact(Item(cells, "IIOCells", "OutputCell1"), "IIOCell", "Vin"))});
    }
    void SendHighPassWithHold(int chipType);

    RecordingFeedback m_seen;
    std::unique_ptr<QProcess> m_kd20;
    KillingDesigner m_designer;
};

TEST_F(BuildTest, AnEllipticBandPassIsBuiltWiredRoutedAndReadBack) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass();
    FilterInstance& instance = ActiveFilterInstance();
    ASSERT_EQ(instance.chipGuids.size(), 1u); // the new document took KD20's chip
    const CamPtrArray ideal = View().IdealCams();
    // The first section is a notch: the chain begins with the hold CAM.
    ASSERT_EQ(ideal.GetSize(), 4);
    EXPECT_EQ(ideal.GetAt(0).camType, "Hold");
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    EXPECT_TRUE(PlotState().realisedDataShown);

    // KD20 holds the chain: the CAMs of the realisation, named after the instance, tagged as
    // the instance records them, their options and parameters as asked, clocked by clock 0.
    const CamPtrArray& chain = instance.realisedCams;
    ASSERT_EQ(chain.GetSize(), 4);
    std::vector<Kd20Object> cams;
    for (int i = 0; i < chain.GetSize(); ++i) {
        const BiquadCAM& cam = chain.GetAt(i);
        SCOPED_TRACE(cam.name);
        EXPECT_EQ(cam.name, "filt0_" + std::to_string(i));
        EXPECT_EQ(cam.chipGuid, instance.chipGuids[0]);
        Kd20Object chipOfCam = FindChipByFilterGuid(cam.chipGuid);
        ASSERT_FALSE(chipOfCam.IsNull());
        const Kd20Object icam = FindCamOnChipByFilterGuid(chipOfCam, cam.camGuid);
        ASSERT_FALSE(icam.IsNull());
        cams.push_back(icam);
        EXPECT_EQ(Text(icam.Get("ICam", "Name")), cam.name);
        EXPECT_EQ(Text(icam.Ref("ICam", "CamType").Get("ICamType", "Name")),
                  LibraryModuleName(ideal.GetAt(i).camType));
        for (const auto& [option, choice] : ideal.GetAt(i).options) {
            const Kd20Object o = Item(icam.Ref("ICam", "Options"), "ICamOptions", Q(option));
            EXPECT_EQ(Text(o.Get("ICamOption", "SelectedChoice")),
                      LibraryChoiceName(cam.camType, option, choice))
                << option;
        }
        for (const auto& [parameter, value] : ideal.GetAt(i).requested) {
            const Kd20Object p = Item(icam.Ref("ICam", "Parameters"), "ICamParameters",
                                      Q(LibraryParameterName(cam.camType, parameter)));
            EXPECT_NEAR(p.Get("ICamParameter", "Value").toDouble(), value, 1e-9) << parameter;
            EXPECT_EQ(cam.GetRealisedValue(parameter),
                      p.Get("ICamParameter", "Realized").toDouble())
                << parameter;
            // Within 2 % of the design (the biquad's capacitors place F0 within 0.1 %, Q and
            // the gains within 2 %), and the realised curves drawn from them.
            EXPECT_LT(std::fabs(cam.GetRealisationError(parameter)), 2) << parameter;
        }
        const Kd20Object clockA = Item(icam.Ref("ICam", "Clocks"), "ICamClocks", "A");
        EXPECT_EQ(Text(clockA.Ref("ICamClock", "ChipClock").Get("IChipClock", "Name")), "Clock 0");
    }
    // Clock 0 divides the master clock as the clock data chooses.
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    int p = 1, q = 1;
    const Kd20Object clock0 = Item(clocks, "IChipClocks", 0);
    instance.clockData.ChooseClockDividers(
        Item(clocks, "IChipClocks", 10).Get("IChipClock", "Frequency").toDouble() * 1000,
        clock0.Ref("IChipClock", "SystemClock").Get("IChipClock", "Frequency").toDouble() * 1000, p,
        q);
    EXPECT_GT(q, 1);
    EXPECT_EQ(clock0.Get("IChipClock", "Divider").toInt(), q);
    // Chained Out to In, in order.
    for (size_t i = 1; i < cams.size(); ++i)
        EXPECT_TRUE(SameNet(Contact(cams[i - 1], "ICam", "Out"), Contact(cams[i], "ICam", "In")))
            << i;
    // The chip carries the instance.
    const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
    ASSERT_TRUE(properties.Call("ICustomProperties", "Contains", {"FilterInstance0"}).toBool());
    EXPECT_NE(Text(properties.Call("ICustomProperties", "Item", {"FilterInstance0"}))
                  .find("<InstanceGUID>" + instance.instanceGuid + "</InstanceGUID>"),
              std::string::npos);

    // The user wires the chain's ends to the chip's cells; a second send keeps the CAMs, their
    // tags and those connections.
    const Kd20Object cells = chip.Ref("IChip", "IOCells");
    const Kd20Object in = Contact(Item(cells, "IIOCells", "InputCell1"), "IIOCell", "Vout");
    const Kd20Object out = Contact(Item(cells, "IIOCells", "OutputCell1"), "IIOCell", "Vin");
    WireToCells(chip, cams);
    std::vector<std::string> tags;
    for (int i = 0; i < chain.GetSize(); ++i)
        tags.push_back(chain.GetAt(i).camGuid);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_EQ(chip.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 4);
    for (int i = 0; i < chain.GetSize(); ++i)
        EXPECT_EQ(chain.GetAt(i).camGuid, tags[i]);
    EXPECT_TRUE(SameNet(in, Contact(cams[0], "ICam", "In")));
    EXPECT_TRUE(SameNet(Contact(cams.back(), "ICam", "Out"), out));

    // The circuit routes: every CAB of the chip has its place.
    const std::string circuit = SaveCircuit("bandpass.kd2");
    ExpectEveryCabPlaced(circuit);

    // The response of what KD20 realised (the realised curves) at the pass-band centre and the
    // stop-band edges: the design's within the pass-band ripple (1 dB) at the centre; the
    // stop-band attenuation, less 3 dB, at the edges.
    const Filter& f = ActiveFilter();
    const TransferFunction realised = RealisedResponse(chain);
    ASSERT_EQ(realised.GetSectionCount(), 4);
    const auto db = [](const TransferFunction& tf, double hz) {
        return Decibels(std::abs(tf.Evaluate(2 * M_PI * hz)));
    };
    const double centre = db(f.GetTransferFunction(), 1000);
    EXPECT_NEAR(centre, 0, 1);
    EXPECT_NEAR(db(realised, 1000), centre, 1);
    for (double edge : {f.GetLowerOuterEdge(), f.GetUpperOuterEdge()}) {
        EXPECT_LE(db(f.GetTransferFunction(), edge), -35 + 1e-6) << edge;
        EXPECT_LE(db(realised, edge), -35 + 3) << edge;
    }

    // Read back without a change in KD20: the same CAMs, the design stays.
    m_app->Document().SetModifiedFlag(false);
    ASSERT_TRUE(Execute(ID_UPDATE_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(chain.GetSize(), 4);
    for (int i = 0; i < chain.GetSize(); ++i)
        EXPECT_EQ(chain.GetAt(i).camGuid, tags[i]);
    EXPECT_TRUE(View().IdealCams().EqualsArray(chain));
    EXPECT_EQ(ActiveFilter().FilterType, kBandPass);
    EXPECT_FALSE(m_app->Document().IsModified());

    // Imported from KD20 (Load Filter Instances): the same instance with the same CAMs, and
    // the same design.
    const std::string guid = instance.instanceGuid;
    ASSERT_TRUE(Execute(ID_LOAD_INSTANCES));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(m_app->Document().GetInstanceCount(), 1);
    const FilterInstance& imported = ActiveFilterInstance();
    EXPECT_EQ(imported.name, "filt0");
    EXPECT_EQ(imported.instanceGuid, guid);
    ASSERT_EQ(imported.realisedCams.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(imported.realisedCams.GetAt(i).camGuid, tags[i]);
    EXPECT_EQ(ActiveFilter().FilterType, kBandPass);
    EXPECT_EQ(ActiveFilter().GetPoleCount(3), 6);
    EXPECT_TRUE(View().IdealCams().EqualsArray(imported.realisedCams));
}

// The built band pass in KD20's simulator: a sine on the input cell's pin, the steady-state
// gain from the chain's input to the output cell's pin. The design's pass-band ripple holds at
// the pass-band centre and its stop-band attenuation at both stop-band edges; at the
// pass-band edges, where the response is steepest, the simulation keeps within the ripple of
// the response of the values KD20 reports as realised.
TEST_F(BuildTest, TheBuiltBandPassSimulatesWithinTheDesignsRippleAndAttenuation) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass();
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    const std::vector<Kd20Object> cams = ChainInKd20();
    ASSERT_EQ(cams.size(), 4u);
    WireToCells(chip, cams);
    SimulatedResponse response = CellToCellResponse(chip);

    // What KD20 realised, and the run: the slowest decay of the realised sections' poles
    // dies away by e^-8 before the gain is taken over 20 ms.
    const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
    TransferFunction realised;
    realised.DeleteAllSections();
    double slowest = INFINITY;
    for (int i = 0; i < chain.GetSize(); ++i) {
        const BiquadCAM& cam = chain.GetAt(i);
        realised.AddSection(cam.ToStandardBiquad(false));
        if (cam.camType == "FilterBiquad")
            slowest = std::min(slowest, M_PI * cam.GetRealisedValue("Fo") * 1000 /
                                            cam.GetRealisedValue("Q"));
    }
    ASSERT_TRUE(std::isfinite(slowest) && slowest > 0);
    const Filter& f = ActiveFilter();
    const double centre = f.CenterFreq;
    const double stopEdges[] = {f.GetLowerOuterEdge(), f.GetUpperOuterEdge()};
    const double passEdges[] = {f.GetLowerInnerEdge(), f.GetUpperInnerEdge()};
    const std::vector<double> db = response.GainsDb(
        "bandpass_sim", {centre, stopEdges[0], stopEdges[1], passEdges[0], passEdges[1]},
        8 / slowest, 0.02);
    ASSERT_EQ(db.size(), 5u);
    EXPECT_NEAR(db[0], f.PassBandGain, f.PassBandRipple) << "centre " << centre << " Hz";
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(db[1 + i], -f.StopBandAttenuation) << "stop edge " << stopEdges[i] << " Hz";
        EXPECT_NEAR(db[3 + i], Decibels(std::abs(realised.Evaluate(2 * M_PI * passEdges[i]))),
                    f.PassBandRipple)
            << "pass edge " << passEdges[i] << " Hz";
    }
}

// The same simulation of a first-order high pass (a hold and one bilinear section): its
// steady-state gain in the stop band, at the corner and in the pass band is the response of
// the values KD20 reports as realised.
TEST_F(BuildTest, AFirstOrderHighPassSimulatesAsKd20RealisedIt) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    Filter& f = ActiveFilter();
    f.SetApproximationType(0);
    ASSERT_TRUE(f.SetHighPass(1000, 3.0103, 100, 20));
    ASSERT_TRUE(f.Design());
    const FilterUpdateHint all;
    View().UpdateAllViews(&all);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    const std::vector<Kd20Object> cams = ChainInKd20();
    const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
    ASSERT_EQ(chain.GetSize(), 2);
    EXPECT_EQ(chain.GetAt(0).camType, "Hold");
    EXPECT_EQ(chain.GetAt(1).camType, "FilterBilinear");
    WireToCells(chip, cams);
    SimulatedResponse response = CellToCellResponse(chip);
    const TransferFunction realised = RealisedResponse(chain);
    // The pole (1 kHz) dies away by e^-60 in 10 ms.
    const std::vector<double> hz = {100, 1000, 3000};
    const std::vector<double> db = response.GainsDb("highpass_sim", hz, 0.01, 0.02);
    ASSERT_EQ(db.size(), hz.size());
    for (std::size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR(db[i], Decibels(std::abs(realised.Evaluate(2 * M_PI * hz[i]))), 0.05)
            << hz[i] << " Hz";
    EXPECT_NEAR(db[0], -20, 0.1); // the stop-band edge
    EXPECT_NEAR(db[1], -3, 0.1);  // the corner
}

// A second-order low pass of the design's sign (a custom design of one section at 1 kHz, Q
// 0.707): one FilterBiquad CAM whose polarity in KD20 is the one the sign asks for, and the
// simulation of the circuit (its output over its input, with the phase) below the corner is
// the response of the values KD20 reports as realised, that sign included.
void BuildTest::SendSecondOrderLowPassOfSign(double gain, const char* pol) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    const double w = 2 * M_PI * 1000;
    ActiveFilter().SetCustomTransferFunction(TransferFunction(std::make_unique<StandardBiquad>(
        Polynomial(0, 0, gain * w * w), Polynomial(1, w / 0.707, w * w))));
    const FilterUpdateHint all;
    View().UpdateAllViews(&all);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    const std::vector<Kd20Object> cams = ChainInKd20();
    const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
    ASSERT_EQ(chain.GetSize(), 1);
    const BiquadCAM& section = chain.GetAt(0);
    EXPECT_EQ(section.camType, "FilterBiquad");
    EXPECT_EQ(section.GetOption("pol"), pol);
    const Kd20Object icam = FindCamOnChipByFilterGuid(chip, section.camGuid);
    ASSERT_FALSE(icam.IsNull());
    const Kd20Object options = icam.Ref("ICam", "Options");
    EXPECT_EQ(Text(Item(options, "ICamOptions", "pol").Get("ICamOption", "SelectedChoice")), pol);
    WireToCells(chip, cams);
    SimulatedResponse response = CellToCellResponse(chip);
    const TransferFunction realised(section.ToStandardBiquad(false));
    // The poles (Q 0.707 at 1 kHz) die away by e^-20 in 5 ms.
    const std::vector<double> hz = {100, 300};
    const std::vector<std::complex<double>> got =
        response.Responses("lowpass_sign", hz, 0.005, 0.02);
    ASSERT_EQ(got.size(), hz.size());
    for (std::size_t i = 0; i < hz.size(); ++i) {
        const std::complex<double> expected = realised.Evaluate(2 * M_PI * hz[i]);
        EXPECT_LT(std::abs(got[i] - expected), 0.02 * std::abs(expected))
            << hz[i] << " Hz: " << got[i] << " expected " << expected;
    }
    EXPECT_NEAR(got[0].real(), gain, 0.03 * std::fabs(gain)); // the design's sign below F0
}

TEST_F(BuildTest, ANonInvertingSecondOrderLowPassSimulatesWithItsSign) {
    SendSecondOrderLowPassOfSign(2, "Non-inverting");
}

TEST_F(BuildTest, AnInvertingSecondOrderLowPassSimulatesWithItsSign) {
    SendSecondOrderLowPassOfSign(-0.5, "Inverting");
}

// The clock rule on a chip: nothing without automatic clocks; the filter clock's divider; with
// the system clock as well, both of the dividers the clock data chooses.
TEST_F(BuildTest, SetChipClockSetsTheDividersTheClockDataChooses) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    const Kd20Object clock1 = Item(clocks, "IChipClocks", 1);
    const Kd20Object system = clock1.Ref("IChipClock", "SystemClock");
    const double master =
        Item(clocks, "IChipClocks", 10).Get("IChipClock", "Frequency").toDouble() * 1000;
    Filter filter;
    filter.SetApproximationType(3);
    ASSERT_TRUE(filter.SetBandPass(1000, 300, 1, 1200, 35));
    ASSERT_TRUE(filter.Design());
    ClockData data(filter);
    data.ChipClock = 1;
    data.AutoClock = false;
    SetChipClock(chip, &data);
    SetChipClock(chip, nullptr);
    EXPECT_EQ(clock1.Get("IChipClock", "Divider").toInt(), 1);

    data.AutoClock = true;
    int p = 1, q = 1;
    data.ChooseClockDividers(master, system.Get("IChipClock", "Frequency").toDouble() * 1000, p, q);
    SetChipClock(chip, &data);
    EXPECT_GT(q, 1);
    EXPECT_EQ(clock1.Get("IChipClock", "Divider").toInt(), q);
    EXPECT_EQ(system.Get("IChipClock", "Divider").toInt(), 1);

    data.AutoSysClock = true;
    data.ChooseClockDividers(master, -1, p, q);
    SetChipClock(chip, &data);
    EXPECT_GT(p * q, 1);
    EXPECT_EQ(system.Get("IChipClock", "Divider").toInt(), p);
    EXPECT_EQ(clock1.Get("IChipClock", "Divider").toInt(), q);
}

TEST_F(BuildTest, AChainLongerThanTheChipGoesOnOnANewChipWhichAShorterOneGivesUpAgain) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass(60, 8);
    ASSERT_EQ(View().IdealCams().GetSize(), 5); // the hold CAM and four notches
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    FilterInstance& instance = ActiveFilterInstance();
    // The chip takes four filter CAMs; the fifth goes to a new chip of its type, Filter0.
    ASSERT_EQ(instance.chipGuids.size(), 2u);
    const Kd20Object second = FindChipByFilterGuid(instance.chipGuids[1]);
    ASSERT_FALSE(second.IsNull());
    EXPECT_EQ(Text(second.Get("IChip", "Name")), "Filter0");
    EXPECT_EQ(second.Get("IChip", "ChipType").toInt(), 0);
    EXPECT_EQ(chip.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 4);
    EXPECT_EQ(second.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 1);
    const CamPtrArray& chain = instance.realisedCams;
    ASSERT_EQ(chain.GetSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chain.GetAt(i).chipGuid, instance.chipGuids[i < 4 ? 0 : 1]) << i;
    // Across the chips through the first family's cells.
    const Kd20Object last = FindCamOnChipByFilterGuid(chip, chain.GetAt(3).camGuid);
    const Kd20Object next = FindCamOnChipByFilterGuid(second, chain.GetAt(4).camGuid);
    EXPECT_TRUE(SameNet(
        Contact(last, "ICam", "Out"),
        Contact(Item(chip.Ref("IChip", "IOCells"), "IIOCells", "OutputCell1"), "IIOCell", "Vin")));
    EXPECT_TRUE(SameNet(
        Contact(Item(second.Ref("IChip", "IOCells"), "IIOCells", "InputCell4"), "IIOCell", "Vout"),
        Contact(next, "ICam", "In")));

    // A design of three sections: the surplus CAM is deleted, and with it the chip it left
    // empty; the first four CAMs keep their tags.
    std::vector<std::string> tags;
    for (int i = 0; i < 4; ++i)
        tags.push_back(chain.GetAt(i).camGuid);
    DesignBandPass();
    ASSERT_EQ(View().IdealCams().GetSize(), 4);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    EXPECT_EQ(instance.chipGuids.size(), 1u);
    EXPECT_EQ(Chips().Get("IChips", "Count").toInt(), 1);
    EXPECT_EQ(chip.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 4);
    ASSERT_EQ(chain.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chain.GetAt(i).camGuid, tags[i]) << i;
    EXPECT_EQ(instance.realisedCams.GetNoLongerUsed(), nullptr);
}

TEST_F(BuildTest, AKd20LostInTheMiddleOfASendIsRestartedOnce) {
    Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass();
    m_designer.kill = [this] {
        m_designer.kill = nullptr;
        m_kd20->kill();
        m_kd20->waitForFinished(10000);
    };
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    // One warning, one new KD20 (started through the service file), nothing more.
    EXPECT_EQ(m_seen.warnings,
              std::vector<std::string>{"The connection to KorvaneDesigner2 has been lost.\n\n"
                                       "KorvaneFilter will attempt to restart KorvaneDesigner2."});
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    ASSERT_TRUE(link().IsLinked());
    EXPECT_TRUE(Root().Get("IApplication", "Visible").toBool());
    // The new KD20 has no target chip: the next send says so, and restarts nothing.
    Records().ClearRecords();
    View().SendFilter();
    EXPECT_EQ(m_seen.warnings.size(), 1u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box Unable to Build Circuit|30|Target chip not found.  Please specify "
                           "a new target chip. -> ok"});
}

// A section that fits on no chip, not even on the chip the build has just made for it (KD20
// stands in refusing every new CAM on a chip other than Chip1): the build makes one new chip,
// deletes it again with the CAMs that the failed send made, reports KD20's text once and asks
// for no further chip.
TEST_F(BuildTest, ASectionThatFitsNowhereEndsTheBuildAfterOneNewChip) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass(60, 8); // five CAMs: Chip1 takes four
    const std::string refusal = "Not enough resources in chip Filter0 for CAM "
                                "\\KorvaneZephan\\FilterBiquad";
    std::vector<std::string> asked; // the chips a CAM was asked of, in order
    int chipsAdded = 0;
    SetSectionCamCheck([&](const Kd20Object& on, const BiquadCAM& cam) {
        const std::string name = Text(on.Get("IChip", "Name"));
        asked.push_back(name);
        if (name != "Chip1") {
            ++chipsAdded;
            if (cam.camGuid.empty())
                throw Kd20Error("com.korvane.KorvaneDesigner2.Error.E80020009", Q(refusal),
                                "ICams.Add");
        }
    });
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    SetSectionCamCheck(nullptr);
    // Chip1 took four CAMs and refused the fifth itself; Filter0 refused it too and is gone, and
    // so are the four CAMs of the failed send.
    EXPECT_EQ(asked,
              (std::vector<std::string>{"Chip1", "Chip1", "Chip1", "Chip1", "Chip1", "Filter0"}));
    EXPECT_EQ(chipsAdded, 1);
    EXPECT_EQ(Chips().Get("IChips", "Count").toInt(), 1);
    EXPECT_EQ(chip.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 0);
    const FilterInstance& instance = ActiveFilterInstance();
    ASSERT_EQ(instance.chipGuids.size(), 1u);
    EXPECT_FALSE(FindChipByFilterGuid(instance.chipGuids[0]).IsNull());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(instance.realisedCams.GetAt(i).camGuid.empty()) << i;
        EXPECT_TRUE(instance.realisedCams.GetAt(i).chipGuid.empty()) << i;
    }
    ASSERT_EQ(m_seen.errors.size() + Boxes().size(), 1u);
    const std::string shown = m_seen.errors.empty() ? Boxes().front() : m_seen.errors.front();
    EXPECT_NE(shown.find(refusal), std::string::npos) << shown;
    EXPECT_TRUE(m_seen.warnings.empty());
    EXPECT_FALSE(PlotState().realisedDataShown);
}

// A send that KD20 refuses part-way (a CAM of the user's already has the name of the chain's
// second CAM): what the send made is gone again, no instance is stored on the chip, and the
// send made again once that CAM is gone builds the whole chain.
TEST_F(BuildTest, ASendThatFailsPartWayLeavesNothingItMade) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass();
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    const Kd20Object users = cams.CallRef(
        "ICams", "Add", {Variant(Q(CamTypePath(0, "FilterBiquad")))}, {{"Name", "filt0_1"}}, true);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    ASSERT_EQ(m_seen.errors.size() + Boxes().size(), 1u);
    const FilterInstance& instance = ActiveFilterInstance();
    const CamPtrArray& chain = instance.realisedCams;
    ASSERT_EQ(chain.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(chain.GetAt(i).camGuid.empty()) << i;
        EXPECT_TRUE(chain.GetAt(i).chipGuid.empty()) << i;
    }
    EXPECT_EQ(cams.Get("ICams", "Count").toInt(), 1); // the user's
    EXPECT_EQ(Chips().Get("IChips", "Count").toInt(), 1);
    EXPECT_FALSE(chip.Ref("IChip", "CustomProperties")
                     .Call("ICustomProperties", "Contains", {"FilterInstance0"})
                     .toBool());

    users.Call("ICam", "Delete");
    Records().ClearRecords();
    m_seen.errors.clear();
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(cams.Get("ICams", "Count").toInt(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(FindCamOnChipByFilterGuid(chip, chain.GetAt(i).camGuid).IsNull()) << i;
    EXPECT_TRUE(PlotState().realisedDataShown);
}

// The target chip holds a CAM of the user's beside where the chain's column would stand: the
// send builds every section (before, the first CAM's move to its measured width was refused
// with "The CAM cannot be placed there." and the send stopped after one CAM, storing nothing),
// in one column of their own clear of the user's CAM; the instance is stored on the chip;
// nothing on the sheet lies on anything else.
TEST_F(BuildTest, ASendOntoAChipHoldingCamsBuildsEverySectionInAColumnOfItsOwn) {
    AssumeStartSizes();
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    const Kd20Object users =
        cams.CallRef("ICams", "Add", {Variant(Q(CamTypePath(0, "GainInv")))},
                     {{"Name", "Users"}, {"posX", 8.5}, {"posY", 17.58}}, true);
    ASSERT_TRUE(StartProgram());
    DesignBandPass();
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    const FilterInstance& instance = ActiveFilterInstance();
    const CamPtrArray& chain = instance.realisedCams;
    ASSERT_EQ(chain.GetSize(), 4);
    ASSERT_EQ(instance.chipGuids.size(), 1u);
    EXPECT_EQ(FindChipByFilterGuid(instance.chipGuids[0]).Path(), chip.Path());
    const double usersRight =
        users.Get("ICam", "Left").toDouble() + users.Get("ICam", "Width").toDouble();
    std::vector<double> lefts;
    for (int i = 0; i < chain.GetSize(); ++i) {
        const Kd20Object cam =
            FindCamOnChipByFilterGuid(FindChipByFilterGuid(chain.GetAt(i).chipGuid),
                                      chain.GetAt(i).camGuid);
        ASSERT_FALSE(cam.IsNull()) << i;
        if (chain.GetAt(i).chipGuid == instance.chipGuids[0])
            lefts.push_back(cam.Get("ICam", "Left").toDouble());
    }
    ASSERT_EQ(lefts.size(), 4u);
    for (double left : lefts) {
        EXPECT_NEAR(left, lefts.front(), 1e-9);
        EXPECT_GT(left, usersRight);
    }
    const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
    EXPECT_TRUE(properties.Call("ICustomProperties", "Contains", {"FilterInstance0"}).toBool());
    EXPECT_EQ(LayoutFaults("held.kd2"), "");
}

// A chip clock that another CAM follows keeps its dividers: Clock 0 divided to 1 MHz clocks the
// user's 15 kHz filter, which stays at 15 kHz (before, the send re-divided Clock 0 for its own
// filter and moved the user's corner); the filter takes the free Clock 1, divided as the clock
// data chooses, and the instance keeps it.
TEST_F(BuildTest, AClockThatOtherCamsFollowKeepsItsDividersAndTheFilterTakesAFreeOne) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ChipClock(chip, 0).Set("IChipClock", "Divider", 16); // the 16 MHz master clock divided
    ASSERT_DOUBLE_EQ(ChipClock(chip, 0).Get("IChipClock", "Frequency").toDouble(), 1000);
    const Kd20Object theirs =
        chip.Ref("IChip", "Cams")
            .CallRef("ICams", "Add", {Variant(Q(CamTypePath(0, "FilterBiquad")))},
                     {{"Name", "Theirs"}}, true);
    const Kd20Object corner =
        Item(theirs.Ref("ICam", "Parameters"), "ICamParameters",
             Q(LibraryParameterName("FilterBiquad", "Fo")));
    corner.Set("ICamParameter", "Value", 15.0);
    const double realised = corner.Get("ICamParameter", "Realized").toDouble();
    ASSERT_NEAR(realised, 15, 0.5);
    ASSERT_TRUE(StartProgram());
    DesignOneLowPass();
    FilterInstance& instance = ActiveFilterInstance();
    ASSERT_TRUE(instance.clockData.AutoClock);
    ASSERT_EQ(instance.clockData.ChipClock, 0);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
    EXPECT_EQ(ChipClock(chip, 0).Get("IChipClock", "Divider").toInt(), 16);
    EXPECT_EQ(corner.Get("ICamParameter", "Realized").toDouble(), realised);
    EXPECT_EQ(ClockOfCam(theirs), 0);
    EXPECT_EQ(instance.clockData.ChipClock, 1);
    const std::vector<Kd20Object> built = ChainInKd20();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(ClockOfCam(built[0]), 1);
    int p = 1, q = 1;
    instance.clockData.ChooseClockDividers(
        ChipClock(chip, 10).Get("IChipClock", "Frequency").toDouble() * 1000,
        ChipClock(chip, 7).Get("IChipClock", "Frequency").toDouble() * 1000, p, q);
    EXPECT_EQ(ChipClock(chip, 1).Get("IChipClock", "Divider").toInt(), q);
    EXPECT_NE(q, 16);
}

// Every clock of the chip follows another CAM (two integrators on Clocks 0 and 1, 2 and 3): the
// send asks before it re-divides the filter's clock; No builds the filter on the clock as it is,
// Yes re-divides it.
TEST_F(BuildTest, WhenEveryClockIsInUseTheSendAsksBeforeItReDividesOne) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    ChipClock(chip, 0).Set("IChipClock", "Divider", 4);
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    for (int k = 0; k < 2; ++k) {
        const Kd20Object integrator =
            cams.CallRef("ICams", "Add", {Variant(Q(CamTypePath(0, "Integrator")))}, {}, true);
        Item(integrator.Ref("ICam", "Clocks"), "ICamClocks", "A")
            .Set("ICamClock", "ChipClock", 2 * k);
        Item(integrator.Ref("ICam", "Clocks"), "ICamClocks", "B")
            .Set("ICamClock", "ChipClock", 2 * k + 1);
    }
    ASSERT_TRUE(StartProgram());
    DesignOneLowPass();
    // (The record shows each line end as a blank.)
    const std::string question = "box Chip Clock in Use|24|Every clock of chip Chip1 already "
                                 "clocks other CAMs.  Change the dividers of Clock 0 for "
                                 "this filter?  The other CAMs on that clock change their "
                                 "frequencies with it. -> ";
    struct Row {
        const char* answer;
        bool divided;
    };
    for (const Row& row : {Row{"no", false}, Row{"yes", true}}) {
        SCOPED_TRACE(row.answer);
        Records().ClearRecords();
        Answer(row.answer);
        ASSERT_TRUE(Execute(ID_SEND_FILTER));
        ASSERT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();
        EXPECT_EQ(Boxes(), std::vector<std::string>{question + row.answer});
        const std::vector<Kd20Object> built = ChainInKd20();
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(ClockOfCam(built[0]), 0);
        EXPECT_EQ(ChipClock(chip, 0).Get("IChipClock", "Divider").toInt() != 4, row.divided);
        EXPECT_EQ(ActiveFilterInstance().clockData.ChipClock, 0);
    }
}

// First-order low passes of either sign (a custom design of two sections, +2 at 1 kHz and -0.5
// at 3 kHz) sent to a chip of the type: two FilterBilinear CAMs of its family's library, the
// first non-inverting, the second inverting, their corner and gain as asked and realised with
// the design's sign; the circuit routes.
void BuildTest::SendFirstOrderLowPassesOfEitherSign(int chipType) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {chipType}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    const double w1 = 2 * M_PI * 1000, w2 = 2 * M_PI * 3000;
    TransferFunction tf(
        std::make_unique<StandardBiquad>(Polynomial(0, 0, 2 * w1), Polynomial(0, 1, w1)));
    tf.AddSection(
        std::make_unique<StandardBiquad>(Polynomial(0, 0, -0.5 * w2), Polynomial(0, 1, w2)));
    ActiveFilter().SetCustomTransferFunction(tf);
    const FilterUpdateHint all;
    View().UpdateAllViews(&all);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();

    struct Expected {
        const char* pol;
        double fc, gain; // kHz, V/V with its sign
    };
    const Expected expected[] = {{"Non-inverting", 1, 2}, {"Inverting", 3, -0.5}};
    const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
    ASSERT_EQ(chain.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const BiquadCAM& cam = chain.GetAt(i);
        const Expected& e = expected[i];
        SCOPED_TRACE(cam.name);
        EXPECT_EQ(cam.camType, "FilterBilinear");
        EXPECT_EQ(cam.GetOption("pol"), e.pol);
        const Kd20Object icam = FindCamOnChipByFilterGuid(chip, cam.camGuid);
        ASSERT_FALSE(icam.IsNull());
        const Kd20Object type = icam.Ref("ICam", "CamType");
        EXPECT_EQ(Text(type.Get("ICamType", "Name")), "FilterBilinear");
        EXPECT_EQ("\\" + Text(type.Get("ICamType", "FullName")),
                  CamTypePath(chipType, "FilterBilinear"));
        const Kd20Object options = icam.Ref("ICam", "Options");
        EXPECT_EQ(Text(Item(options, "ICamOptions", "pol").Get("ICamOption", "SelectedChoice")),
                  e.pol);
        EXPECT_EQ(Text(Item(options, "ICamOptions", "filt").Get("ICamOption", "SelectedChoice")),
                  "Low pass");
        const Kd20Object parameters = icam.Ref("ICam", "Parameters");
        const Kd20Object fc = Item(parameters, "ICamParameters", "Fc");
        const Kd20Object gain = Item(parameters, "ICamParameters", "Gain");
        EXPECT_NEAR(fc.Get("ICamParameter", "Value").toDouble(), e.fc, 1e-9);
        EXPECT_NEAR(gain.Get("ICamParameter", "Value").toDouble(), std::fabs(e.gain), 1e-9);
        EXPECT_EQ(cam.GetRealisedValue("Fo"), fc.Get("ICamParameter", "Realized").toDouble());
        EXPECT_EQ(cam.GetRealisedValue("G"), gain.Get("ICamParameter", "Realized").toDouble());
        EXPECT_LT(std::fabs(cam.GetRealisationError("Fo")), 2);
        EXPECT_LT(std::fabs(cam.GetRealisationError("G")), 2);
        // The realised section: the design's DC gain, with its sign.
        std::unique_ptr<StandardBiquad> section = cam.ToStandardBiquad(false);
        ASSERT_TRUE(section);
        const TransferFunction realised(std::move(section));
        EXPECT_NEAR(std::real(realised.Evaluate(0)), e.gain, 0.02 * std::fabs(e.gain));
    }

    // The circuit routes, the non-inverting netlist with it.
    ExpectEveryCabPlaced(SaveCircuit("firstorder.kd2"));
}

TEST_F(BuildTest, FirstOrderLowPassesOfEitherSignAreBuiltWithTheirPolarity) {
    SendFirstOrderLowPassesOfEitherSign(0);
}

TEST_F(BuildTest, FirstOrderLowPassesOfEitherSignOnASecondFamilyChip) {
    SendFirstOrderLowPassesOfEitherSign(9);
}

TEST_F(BuildTest, FirstOrderLowPassesOfEitherSignOnAKv675r4) {
    SendFirstOrderLowPassesOfEitherSign(11);
}

// A first-order high pass (-1 above 2 kHz) with "Prepend filter" on, sent to a chip of the type:
// the family's TrackHold in front of its FilterBilinear high pass, tracking in phase 2, chained
// Out to In; the circuit routes.
void BuildTest::SendHighPassWithHold(int chipType) {
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {chipType}, {{"Name", "Chip1"}}, true);
    ASSERT_TRUE(StartProgram());
    const double w = 2 * M_PI * 2000;
    ActiveFilter().SetCustomTransferFunction(TransferFunction(
        std::make_unique<StandardBiquad>(Polynomial(0, -1, 0), Polynomial(0, 1, w))));
    ASSERT_TRUE(ActiveFilterInstance().PrependHoldCAM);
    const FilterUpdateHint all;
    View().UpdateAllViews(&all);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(m_seen.errors.empty()) << m_seen.errors.front();

    const CamPtrArray& chain = ActiveFilterInstance().realisedCams;
    ASSERT_EQ(chain.GetSize(), 2);
    const struct {
        const char *type, *module, *option, *choice;
    } expected[] = {{"Hold", "TrackHold", "isp", "Track in phase 2, hold in phase 1"},
                    {"FilterBilinear", "FilterBilinear", "filt", "High pass"}};
    std::vector<Kd20Object> cams;
    for (int i = 0; i < 2; ++i) {
        const BiquadCAM& cam = chain.GetAt(i);
        SCOPED_TRACE(cam.name);
        EXPECT_EQ(cam.camType, expected[i].type);
        const Kd20Object icam = FindCamOnChipByFilterGuid(chip, cam.camGuid);
        ASSERT_FALSE(icam.IsNull());
        cams.push_back(icam);
        const Kd20Object type = icam.Ref("ICam", "CamType");
        EXPECT_EQ("\\" + Text(type.Get("ICamType", "FullName")),
                  CamTypePath(chipType, expected[i].module));
        const Kd20Object option =
            Item(icam.Ref("ICam", "Options"), "ICamOptions", Q(expected[i].option));
        EXPECT_EQ(Text(option.Get("ICamOption", "SelectedChoice")), expected[i].choice);
    }
    EXPECT_TRUE(SameNet(Contact(cams[0], "ICam", "Out"), Contact(cams[1], "ICam", "In")));
    EXPECT_NEAR(chain.GetAt(1).GetRealisedValue("Fo"), 2, 0.04);
    EXPECT_NEAR(chain.GetAt(1).GetRealisedValue("G"), 1, 0.02);

    ExpectEveryCabPlaced(SaveCircuit("heldhighpass.kd2"));
}

TEST_F(BuildTest, AHighPassWithTheHoldInFrontOnAKv675r4) {
    SendHighPassWithHold(11);
}

} // namespace
} // namespace kfilter
