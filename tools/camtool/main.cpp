// camtool: a CAM on a chip from the shell (docs/camtool.md).
//
//   camtool [options] FILE.cam
//
// Reads the module, makes a chip of the chosen part number (with its IO
// cells), puts the CAM on it and accepts its parameters (its dialog equations
// run), places it, and prints what was asked: shopping lists, router text,
// contacts, clocks, placement, the wire-interconnection lines; writes its
// circuit-file block and reads it back; runs simulation steps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamBlock.h"
#include "cam/CamServices.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "simulator/CompiledSimServices.h"

namespace {

int Usage() {
    std::cerr
        << "usage: camtool [options] FILE.cam\n"
           "  --part PART         chip part number (default KV641R4)\n"
           "  --netlist NAME      the CAM's netlist (default: the dialog equations' choice)\n"
           "  --set NAME=VALUE    a double variable of the CAM before its dialog equations run\n"
           "  --int NAME=VALUE    an int variable likewise (clock assignments and divisors)\n"
           "  --shopping --router --contacts --clocks --placement --routes\n"
           "                      print only these sections (default: all of them)\n"
           "  --block FILE        write the CAM's circuit-file block to FILE and read it back\n"
           "  --steps N           run N simulation steps\n"
           "  --input NAME=V,...  the values of input NAME, one per step (the last repeats)\n"
           "  --interpreted       interpret every step (default: compiled from step 2 when a\n"
           "                      compiled model exists)\n"
           "  --rate HZ           simulation rate in steps per second (default 1000000)\n"
           "  --sim-folder DIR    the folder of the compiled models (default: bin/)\n";
    return 2;
}

struct Options {
    std::string file;
    std::string part = "KV641R4";
    std::string netlist;
    std::vector<std::pair<std::string, double>> sets;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::string> sections;
    std::string blockFile;
    int steps = 0;
    std::map<std::string, std::vector<double>> inputs;
    bool interpreted = false;
    double rate = 1000000.0;
    std::string simFolder;
};

bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = CStrtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

bool ParseArgs(int argc, char** argv, Options& o) {
    auto value = [&](int& k) -> std::string { return ++k < argc ? argv[k] : std::string(); };
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (a.rfind("--", 0) == 0)
            a = a.substr(1);
        if (a == "-part") {
            o.part = value(k);
        } else if (a == "-netlist") {
            o.netlist = value(k);
        } else if (a == "-set") {
            const std::string s = value(k);
            const auto eq = s.find('=');
            double v = 0;
            if (eq == std::string::npos || !ParseNumber(s.substr(eq + 1), v))
                return false;
            o.sets.push_back({s.substr(0, eq), v});
        } else if (a == "-int") {
            const std::string s = value(k);
            const auto eq = s.find('=');
            double v = 0;
            if (eq == std::string::npos || !ParseNumber(s.substr(eq + 1), v) ||
                v != std::trunc(v) || std::fabs(v) > 2147483647.0)
                return false;
            o.ints.push_back({s.substr(0, eq), static_cast<int>(v)});
        } else if (a == "-shopping" || a == "-router" || a == "-contacts" || a == "-clocks" ||
                   a == "-placement" || a == "-routes") {
            o.sections.push_back(a.substr(1));
        } else if (a == "-block") {
            o.blockFile = value(k);
        } else if (a == "-steps") {
            double n = 0;
            if (!ParseNumber(value(k), n) || n < 0 || n > 10000000)
                return false;
            o.steps = static_cast<int>(n);
        } else if (a == "-input") {
            const std::string s = value(k);
            const auto eq = s.find('=');
            if (eq == std::string::npos)
                return false;
            std::vector<double> values;
            std::stringstream list(s.substr(eq + 1));
            for (std::string item; std::getline(list, item, ',');) {
                double v = 0;
                if (!ParseNumber(item, v))
                    return false;
                values.push_back(v);
            }
            o.inputs[s.substr(0, eq)] = values;
        } else if (a == "-interpreted") {
            o.interpreted = true;
        } else if (a == "-compiled") {
            o.interpreted = false;
        } else if (a == "-rate") {
            if (!ParseNumber(value(k), o.rate) || !(o.rate > 0))
                return false;
        } else if (a == "-sim-folder") {
            o.simFolder = value(k);
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (o.file.empty()) {
            o.file = argv[k];
        } else {
            return false;
        }
    }
    return !o.file.empty();
}

bool Wants(const Options& o, const std::string& section) {
    if (o.sections.empty())
        return true;
    for (const std::string& s : o.sections)
        if (s == section)
            return true;
    return false;
}

// A line of router text with its line ends shown.
std::string Shown(const std::string& line) {
    std::string out;
    for (char c : line)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

void PrintShoppingLists(CAMg& cam) {
    std::cout << "Shopping lists:\n";
    const ShoppingListArray lists = cam.CollectShoppingLists();
    if (lists.empty())
        std::cout << "  (none)\n";
    for (std::size_t n = 0; n < lists.size(); ++n) {
        std::cout << "  " << n + 1 << ":";
        for (const ComponentType& e : lists[n].GetEntries())
            std::cout << " " << e.GetName() << " " << e.GetCount();
        std::cout << "\n";
    }
}

void PrintRouterText(CAMg& cam) {
    std::cout << "Router text:\n";
    LineArray lines;
    int location = 0;
    for (int n = 1; cam.GetSubNetlist(n, lines, location); ++n) {
        std::cout << "  sub-netlist " << n << ":\n";
        for (const std::string& line : lines)
            std::cout << "    [" << Shown(line) << "]\n";
        if (const Netlist* net = cam.GetCurrentNetlist(); net && net->GetLutLoadValues()) {
            std::cout << "    look-up values:";
            for (int v : *net->GetLutLoadValues())
                std::cout << " " << v;
            std::cout << "\n";
        }
    }
}

void PrintContacts(CAMg& cam) {
    std::cout << "Contacts:\n";
    for (const auto& c : cam.GetContacts()) {
        long id = 0;
        cam.GetLongVariable(c->GetName() + ".unique_id", id);
        const std::string position = CFormat("(%g, %g)", c->GetPosition().x, c->GetPosition().y);
        std::cout << "  " << c->GetName() << " " << ContactTypeName(c->GetContactType()) << " ("
                  << c->GetContactType() << ") clock " << c->GetSampleClock() << " "
                  << c->GetOrientation() << " at " << position << " id " << c->GetObjectId()
                  << (id == c->GetObjectId() ? "" : " (pin id differs)") << "\n";
    }
}

void PrintClocks(CAMg& cam, double rate) {
    std::cout << "Clocks:\n";
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f"};
    for (int k = 0; k < 6; ++k) {
        if (!cam.NetlistUsesClock(116 + k))
            continue;
        const std::string prefix = std::string("clock") + letters[k];
        int divisor = 0;
        const bool hasDivisor = cam.GetIntVariable(prefix + "_systemClock_divisor", divisor);
        std::cout << "  " << CAMg::GetClockKeywordName(116 + k) << ": chip clock "
                  << cam.GetChipClockAssignment(letters[k]) << ", divisor "
                  << (hasDivisor ? std::to_string(divisor) : std::string("none")) << ", "
                  << cam.GetClockFrequency(116 + k) << " Hz\n";
    }
    std::string reason;
    std::cout << "  op-amp chopping: "
              << (cam.CanChopFromChipClock(reason) ? std::string("available")
                                                   : "not available (" + reason + ")")
              << "\n";
    cam.AssignClocks(rate);
    for (const auto& c : cam.GetClockDownCounters())
        std::cout << "  counter " << CAMg::GetClockKeywordName(c.clockId) << ": period "
                  << c.reloadCount << " steps, delay " << c.delayCount << ", phase " << c.phase1
                  << (c.listedByNetlist ? "" : ", not listed") << "\n";
    std::stringstream messages(cam.TakeMessageText());
    for (std::string line; std::getline(messages, line);)
        if (!line.empty())
            std::cout << "  " << line << "\n";
}

void PrintPlacement(CAMg& cam, const chip& c) {
    std::cout << "Placement: " << (cam.IsPlacedInChip() ? "placed" : "not placed") << ", CABs";
    for (int cab : cam.cabList)
        std::cout << " " << cab;
    std::cout << "\n";
    for (const CAB& cab : c.GetChipData().GetCabs()) {
        std::cout << "  CAB" << cab.number << " free:";
        for (const auto& [name, record] : cab.components)
            std::cout << " " << name << " " << record.GetFree();
        std::cout << "\n";
    }
}

void PrintRoutes(CAMg& cam) {
    std::cout << "Wire-interconnection lines:\n";
    cam.routerCellNumbers.clear();
    // Numbered as a routing run numbers them: the CAM's sub-netlists in order.
    const Netlist* net = cam.GetCurrentNetlist();
    for (int n = 1; net && n <= net->GetCellCount(); ++n)
        cam.AddRouterCellNumber(n);
    for (const std::string& line : cam.getMyRoutes())
        std::cout << "  [" << Shown(line) << "]\n";
}

int BlockRoundTrip(CAMg& cam, const std::string& path) {
    LineArray lines;
    cam.saveCircuitVariables(lines);
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line;
        if (!out) {
            std::cerr << "camtool: cannot write " << path << "\n";
            return 1;
        }
    }
    int line = 1;
    std::unique_ptr<CAMg> read(GetFirstCAMFromStringArray(lines, line, nullptr));
    if (!read || read->GetLoadStatus() != 0) {
        std::cout << "Block: " << lines.size() << " lines written to " << path
                  << ", read back: FAILED\n"
                  << (read ? read->GetMessageText() : std::string()) << "\n";
        return 1;
    }
    GenericVariableList a, b;
    cam.SaveInstanceState(a);
    read->SaveInstanceState(b);
    auto differences = [](const GenericVariableList& x, const GenericVariableList& y,
                          bool skipIds) {
        int n = 0;
        for (const GenericVariable& v : x) {
            const std::string& name = v.GetName();
            if (skipIds && (name == "camObjectId" || name == "circuit_restore" ||
                            name.find(".unique_id") != std::string::npos))
                continue;
            const int k = y.IndexOf(name);
            if (k == 0 || !(*y.GetAt(k) == v)) {
                std::cout << "  differs: " << name << "\n";
                ++n;
            }
        }
        return n;
    };
    const int state = differences(a, b, false);
    const int variables = differences(cam.GetVariables(), read->GetVariables(), true);
    std::cout << "Block: " << lines.size() << " lines written to " << path
              << ", read back: instance state " << (state ? "DIFFERS" : "same")
              << ", variables " << (variables ? "DIFFER" : "same") << "\n";
    return state || variables ? 1 : 0;
}

int RunSteps(CAMg& cam, const Options& o) {
    // Each named input is driven by a source contact of its own.
    std::map<std::string, std::unique_ptr<Contact>> sources;
    for (const auto& [name, values] : o.inputs) {
        if (!cam.FindContactByName(name)) {
            std::cerr << "camtool: the CAM has no contact " << name << "\n";
            return 1;
        }
        sources[name] = std::make_unique<Contact>(name + "_source", nullptr, 10);
    }
    struct Unhook {
        ~Unhook() { Singleton<ContactNetServices>::Reset(); }
    } unhook; // the sources below die with this function
    Singleton<ContactNetServices>::Instance().findDrivingContact =
        [&](const Contact& c) -> Contact* {
        auto it = sources.find(c.GetName());
        return it != sources.end() && c.GetOwner() == &cam ? it->second.get() : nullptr;
    };
    cam.ResetSimulationState();
    if (!cam.PrepareSimulation(nullptr, nullptr, o.rate)) {
        std::cout << "Simulation: the CAM cannot be simulated:" << cam.GetMessageText() << "\n";
        return 1;
    }
    std::cout << "Simulation at " << o.rate << " steps per second:\n";
    int trace = 0;
    for (int k = 0; k < o.steps; ++k) {
        for (auto& [name, source] : sources) {
            const std::vector<double>& values = o.inputs.at(name);
            source->SetSimulatedValue(values.empty() ? 0.0
                                                     : values[std::min<std::size_t>(
                                                           k, values.size() - 1)]);
        }
        const double t = k / o.rate;
        const bool due = cam.TickClockDownCounters() || cam.GetMinimumStepRequested();
        if (due) {
            // As the step decides: compiled from the run's second step on.
            const bool compiled = cam.GetCompiledModel().IsCompiled() &&
                                  cam.GetSimulationRunCount() >= 1 && !o.interpreted;
            if (!cam.SimulationStep(k == 0, trace, t)) {
                std::cout << "  step " << k + 1 << ": run-time error, the run stops\n";
                return 1;
            }
            std::cout << "  step " << k + 1 << " " << (compiled ? "compiled" : "interpreted")
                      << ":";
            for (const GenericVariable& v : *cam.GetDefinedSimVariables()) {
                if (v.GetType() == GenericVariable::kDouble) {
                    std::cout << " " << v.GetName() << "=" << CFormat("%.17g", v.GetDouble());
                } else if (v.GetType() == GenericVariable::kInt) {
                    std::cout << " " << v.GetName() << "=" << v.GetInt();
                }
            }
            std::cout << "\n";
        }
        cam.ResampleInputs(t);
        cam.ReloadClockDownCounters();
    }
    cam.ResetSimulationState();
    return 0;
}

// Everything made is gone before main returns (the registries' CAMs and chips
// refer to each other; the message sink lives on main's stack).
struct Cleanup {
    ~Cleanup() {
        Singleton<ContactNetServices>::Reset();
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        Singleton<CamServices>::Reset();
        InstallMessageSink(nullptr);
    }
};

// Messages the model code shows go to standard error.
class StderrSink : public MessageSink {
public:
    MessageReply Show(const MessageRequest& request) override {
        std::cerr << "camtool: " << request.text << "\n";
        return MessageReply{};
    }
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o))
        return Usage();
    StderrSink sink;
    InstallMessageSink(&sink);
    Cleanup cleanup;
    auto code = o.simFolder.empty() ? std::make_unique<CompiledSimCode>()
                                    : std::make_unique<CompiledSimCode>(o.simFolder, nullptr);
    ModelServiceOptions options;
    options.parts = ModelPart::ChipServices | ModelPart::SimulatorModels;
    options.simulatorModels = std::make_unique<CompiledSimServices>(std::move(code));
    CompiledSimServices& services = *InstallModelServices(std::move(options)).simulation;
    services.options.runOnlyInterpreted = o.interpreted;

    const int type = GetChipTypeFromName(o.part);
    if (!IsValidChipType(type)) {
        std::cerr << "camtool: unknown part number " << o.part << "\n";
        return 2;
    }
    int status = 0;
    try {
        chip* c = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(type, 0, 0));
        auto* cam = new CAMg("CAMg_1", nullptr);
        if (cam->LoadCAMFromFile(o.file) != 0) {
            std::cerr << "camtool: " << cam->GetMessageText();
            delete cam;
            return 1;
        }
        Singleton<CAMManager>::Instance().AddCam(cam);
        if (!cam->SupportsChipType(o.part))
            std::cerr << "camtool: the CAM does not list " << o.part << " among its chips\n";
        cam->SetOwner(c);
        cam->SetUserVisibleInstanceName(cam->GetModuleId() + "1");
        if (!cam->GetDialogItemLists().empty())
            cam->SelectDialogItemList(cam->GetDialogItemLists().front()->GetName());
        for (const auto& [name, value] : o.sets)
            cam->SetDoubleVariable(name, value);
        for (const auto& [name, value] : o.ints)
            cam->SetIntVariable(name, value);
        // As a circuit load: the variables become the dialog's items before
        // the equations run, so a dialog value or choice set here is the one
        // they compute with.
        cam->SetIntVariable("circuit_restore", 1);
        cam->SetAcceptParametersSilently(1);
        cam->DoModal();
        if (!o.netlist.empty()) {
            if (!cam->FindNetlistByName(o.netlist)) {
                std::cerr << "camtool: the CAM has no netlist " << o.netlist << "\n";
                return 1;
            }
            cam->SetCurrentNetlistName(o.netlist);
            cam->RebuildSymbolAndContacts();
            cam->PlaceMeInChip(c);
        }
        std::cout << "CAM " << cam->GetModuleId() << " " << cam->GetModuleVersion() << " \""
                  << cam->GetModuleName() << "\" on " << o.part << " (" << c->GetName()
                  << "), netlist \"" << cam->GetCurrentNetlistName() << "\", "
                  << c->GetIOCells().size() << " IO cells\n";
        if (Wants(o, "shopping"))
            PrintShoppingLists(*cam);
        if (Wants(o, "router"))
            PrintRouterText(*cam);
        if (Wants(o, "contacts"))
            PrintContacts(*cam);
        if (Wants(o, "clocks"))
            PrintClocks(*cam, o.rate);
        if (Wants(o, "placement"))
            PrintPlacement(*cam, *c);
        if (Wants(o, "routes"))
            PrintRoutes(*cam);
        if (!o.blockFile.empty())
            status |= BlockRoundTrip(*cam, o.blockFile);
        if (o.steps > 0)
            status |= RunSteps(*cam, o);
    } catch (const KvError& e) {
        std::cerr << "camtool: " << e.what() << "\n";
        status = 1;
    }
    return status;
}
