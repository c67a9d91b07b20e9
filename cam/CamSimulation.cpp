// The CAM's side of a simulation run: preparation, one step evaluated by the
// compiled model or the interpreter, the results taken back, re-sampling and
// reset.
//
// The named values of a step (in simInputVariables, and as declaration lines
// in front of the SIMEQUATIONS: text when interpreted):
//   int TZERO                 1 on the run's first time point
//   double currentSimulationTime
//   int CLOCKxPHASE1          the phase of each clock down-counter
//   <input>_CLOCKx_0..2       each input contact's samples at the ticks of the
//                             CAM's clocks (its own input set)
//   <output>_CLOCKx_1..2      each output contact's earlier results
//   <variable>_CLOCKx_1..2    each numeric simulation variable's earlier values
//   <string variable>         the texts of the string simulation variables
//   the parameter declarations, int NumberOfParameters
// Each name is declared once per step (an output contact and a simulation
// variable of the same name share it).
#include <cmath>
#include <unordered_set>

#include "cam/CAMg.h"
#include "cam/CamEquations.h"
#include "cam/CamServices.h"
#include "cam/CamText.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "interpreter/client/Interpret.h"
#include "platform/Folders.h"

namespace {

constexpr int kFirstClock = 116;
const char* const kClockNames[6] = {"CLOCKA", "CLOCKB", "CLOCKC", "CLOCKD", "CLOCKE", "CLOCKF"};
const char* const kSimulationErrorFile = "simulation_error.txt";

bool IsInputGroup(int type) {
    return (type >= 0 && type <= 7) || type == 20 || type == 21;
}
bool IsOutputGroup(int type) {
    return (type >= 10 && type <= 16) || type == 27 || type == 28;
}

// The one interpreter client of every step.
Interpret& StepInterpreter() {
    static Interpret interpret;
    return interpret;
}

// The declarations of one step: each value set in the step's list and, when
// interpreted, written as a line; a name is declared once.
class StepDeclarations {
public:
    StepDeclarations(GenericVariableList& list, std::string& text, bool write)
        : list(list), text(text), write(write) {}

    void Int(const std::string& name, int value) {
        if (!seen.insert(name).second)
            return;
        list.SetInt(name, value);
        if (write)
            text += CAMg::DeclareInt(value, name);
    }
    void Double(const std::string& name, double value) {
        if (!seen.insert(name).second)
            return;
        list.SetDouble(name, value);
        if (write)
            text += CAMg::DeclareDouble(value, name);
    }
    void Text(const std::string& name, const std::string& value) {
        if (!seen.insert(name).second)
            return;
        list.SetText(name, value);
        if (write)
            text += CAMg::DeclareString(name, value);
    }
    // The values of a clocked set under a name, for the used clocks and the
    // indexes [first, end); returns how many were declared.
    int Clocked(const ClockedVariableSet& set, const std::string& name, const int clocks[6],
                int first, int end) {
        int count = 0;
        for (int k = 0; k < 6; ++k) {
            if (!clocks[k])
                continue;
            for (int i = first; i < end; ++i) {
                const std::string var = name + "_" + kClockNames[k] + "_" + std::to_string(i);
                if (!seen.insert(var).second)
                    continue;
                const double v = set.GetValue(k, i);
                if (set.IsInt()) {
                    list.SetInt(var, static_cast<int>(v));
                    if (write)
                        text += CamFormat("double %s = %d;\n", var.c_str(), static_cast<int>(v));
                } else {
                    list.SetDouble(var, v);
                    if (write)
                        text += CamFormat("double %s = %f;\n", var.c_str(), v);
                }
                ++count;
            }
        }
        return count;
    }

private:
    GenericVariableList& list;
    std::string& text;
    bool write;
    std::unordered_set<std::string> seen;
};

} // namespace

int CAMg::CheckContacts(chip* c) {
    int ok = 1;
    for (const auto& contact : contactList)
        if (!contact->CheckConnections(c)) {
            AppendMessageText(contact->GetCheckText());
            ok = 0;
        }
    return ok;
}

int CAMg::PrepareContactsForSimulation() {
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if ((IsInputGroup(type) || IsOutputGroup(type)) && !contact->PrepareSimulation())
            AppendMessageText(contact->GetCheckText());
    }
    return 1;
}

int CAMg::ReleaseContactSimulation() {
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if (IsInputGroup(type) || IsOutputGroup(type))
            contact->ReleaseSimulation();
    }
    clockDownCounters.clear();
    return 1;
}

void CAMg::ResetSimulationState() {
    stepDone = 0;
    parameterDeclarations.clear();
    simVariableSets.clear();
    ReleaseContactSimulation();
    definedSimVariables.reset();
    simulationContext = nullptr;
}

int CAMg::UpdateDirectPathFlag() {
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return directPathFlag;
    auto flags = [&](const std::string& text, bool& one, bool& two) {
        const std::vector<std::string> t = camParser->Tokenize(text);
        one = one || (t.size() > 1 && t[1] == "1");
        two = two || (t.size() > 2 && t[2] == "1");
    };
    bool in1 = false, in2 = false, out1 = false, out2 = false, anyInput = false;
    for (const Netlist::Input& input : net->inputs)
        if (input.type == kw::INPUT) {
            anyInput = true;
            flags(input.text, in1, in2);
        }
    if (!anyInput)
        return 1;
    for (const Netlist::Output& output : net->outputs)
        if (output.type == kw::OUTPUT)
            flags(output.text, out1, out2);
    directPathFlag = (in2 && out2) || (in1 && out1) ? 1 : 0;
    return directPathFlag;
}

int CAMg::PrepareSimulation(chip* c, void* simulator, double rate) {
    simulationContext = simulator;
    simulationRate = rate;
    AssignClocks(rate);
    simulationRunCount = 0;
    stepDone = 0;
    definedSimVariables = std::make_unique<GenericVariableList>();
    simInputVariables.RemoveAll();
    messageText.clear();
    chip* target = c ? c : GetOwnerChip();
    if (!target)
        return 0;
    if (!CheckContacts(target))
        return 0;
    BuildParameterDeclarations();
    AddSimulationDeclarations(parameterDeclarations, parameterDeclarationCount);
    PrepareContactsForSimulation();
    simVariableSets.clear();
    BuildClockedVariableSets();
    UpdateDirectPathFlag();
    return 1;
}

ClockedVariableSet* CAMg::FindClockedVariableSet(const std::string& name) {
    for (const auto& set : simVariableSets)
        if (set->GetName() == name)
            return set.get();
    for (const auto& contact : contactList) {
        if (contact->GetName() != name)
            continue;
        const int type = contact->GetContactType();
        if (IsInputGroup(type) && contact->GetInputSet())
            return contact->GetInputSet();
        if (IsOutputGroup(type) && contact->GetOutputSet())
            return contact->GetOutputSet();
    }
    return nullptr;
}

int CAMg::SetClockedIntValue(const std::string& name, int clockId, int value) {
    ClockedVariableSet* set = FindClockedVariableSet(name);
    return set && set->SetClockValue(clockId, value) ? 1 : 0;
}

int CAMg::SetClockedDoubleValue(const std::string& name, int clockId, double value) {
    ClockedVariableSet* set = FindClockedVariableSet(name);
    return set && set->SetClockValue(clockId, value) ? 1 : 0;
}

void CAMg::ReportSimulationError(const std::string& text, int& showTrace) {
    SetIntVariable("RunTimeErrors_detected", 1);
    const std::string folder = Folders::LogFolder();
    Folders::EnsureFolder(folder);
    AppendTextToFile(folder + kSimulationErrorFile, text);
    if (CamServices::Simulation().DisplayStepText(text))
        showTrace = 0;
}

int CAMg::SimulationStep(int isTimeZero, int& showTrace, double time) {
    CamSimulationServices& services = CamServices::Simulation();
    ++simulationRunCount;
    std::string decl;
    for (int& ticked : clockTickedThisStep)
        ticked = 0;
    const bool compiled = compiledModel.IsCompiled() && simulationRunCount > 1 &&
                          !services.RunOnlyInterpreted() && showTrace == 0;
    const bool firstStep = simulationRunCount == 1;
    StepDeclarations declare(simInputVariables, decl, !compiled);

    declare.Int("TZERO", isTimeZero);
    int count = 1;
    if (isTimeZero == 1)
        OnTimeZero();
    declare.Double("currentSimulationTime", time);
    for (const ipClockDownCounter& counter : clockDownCounters) {
        const int k = counter.clockId - kFirstClock;
        if (k < 0 || k >= 6)
            continue;
        declare.Int(std::string(kClockNames[k]) + "PHASE1", counter.phase1);
        ++count;
        if (counter.due)
            clockTickedThisStep[k] = 1;
    }
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if (IsInputGroup(type)) {
            if (const ClockedVariableSet* set = SampleInput(*contact, time))
                count += declare.Clocked(*set, contact->GetName(), clockInUse, 0, 3);
        } else if (IsOutputGroup(type)) {
            if (const ClockedVariableSet* set = contact->GetOutputSet())
                count += declare.Clocked(*set, contact->GetName(), clockInUse, 1, 3);
        }
    }
    for (const auto& set : simVariableSets)
        count += declare.Clocked(*set, set->GetName(), clockInUse, 1, 3);
    for (const std::string& name : stringSimVariableNames) {
        std::string text;
        if (definedSimVariables && definedSimVariables->GetText(name, text))
            declare.Text(name, text);
    }
    if (!compiled) {
        decl += parameterDeclarations;
        if (firstStep)
            ParseDeclarationsIntoVariables(parameterDeclarations, simInputVariables);
    }
    count += parameterDeclarationCount;
    simInputVariables.SetInt("NumberOfParameters", count);
    if (!compiled) {
        decl += CamFormat("int NumberOfParameters = %d; \n", count);
        decl += CamFormat("int simulationRunCount = %u; \n", simulationRunCount);
        decl += CamFormat("//CAMg name =  %s; \n", UserVisibleInstanceName.c_str());
    }

    std::string result;
    if (compiled) {
        result = services.ExecuteModel(compiledModel, simInputVariables);
    } else {
        if (firstStep)
            compiledModel = services.LookupModel(*this);
        decl += simEquationsText;
        result = StepInterpreter().Evaluate(decl);
        lastStepDeclarations = decl;
    }

    int traceVariable = 0;
    GetIntVariable("m_simulation_trace", traceVariable);
    if (showTrace || traceVariable != 0) {
        const std::string text = "\n\n--------------------------\nEquations Plus return Data "
                                 "displayed:\n\nreturn Data:\n" +
                                 result + "\n\n--------------------------\nInput equations:\n\n" +
                                 decl + "\n\n--------------------------\n";
        if (services.DisplayStepText(text)) {
            showTrace = 0;
            SetIntVariable("m_simulation_trace", 0);
        }
    }
    if (result == "ERROR") {
        ReportSimulationError("\n****************Simulation  Run Error**********\n" +
                                  StepInterpreter().GetErrorText() + decl,
                              showTrace);
        return 0;
    }
    if (!ApplySimulationResults(result, clockInUse)) {
        showTrace = 0;
        return 0;
    }
    return 1;
}

int CAMg::ApplySimulationResults(const std::string& result, const int clocks[6]) {
    static ip_parse parser = [] {
        ip_parse p(nullptr, " \t,");
        p.Reserve(15000);
        return p;
    }();
    int position = 0;
    auto token = [&]() {
        std::string t;
        parser.GetTokenString(result, position, t);
        return t.substr(0, 199);
    };
    int unusedTrace = 0;
    for (;;) {
        const std::string name = token();
        if (name.empty())
            return 1;
        const int afterName = position;
        const std::string value = token();
        const int index = definedSimVariables ? definedSimVariables->IndexOf(name) : 0;
        if (index == 0) {
            ShowMessageBox(CamFormat("Simulation Error: Variable %s was returned from simulation "
                                     "equations but is not defined\n",
                                     name.c_str()),
                           nullptr, kMbOk);
            return 0;
        }
        GenericVariable& variable = *definedSimVariables->GetAt(index);
        switch (variable.GetType()) {
        case GenericVariable::kInt:
        case GenericVariable::kLong: {
            const int v = std::atoi(value.c_str());
            variable.GetType() == GenericVariable::kInt ? variable.SetInt(v) : variable.SetLong(v);
            for (int k = 0; k < 6; ++k)
                if (clocks[k])
                    SetClockedIntValue(name, kFirstClock + k, v);
            break;
        }
        case GenericVariable::kDouble: {
            const double v = CamAtof(value);
            // A value that is not finite would circulate through every later
            // step: the run stops here.
            if (!std::isfinite(v)) {
                ReportSimulationError(
                    CamFormat("\n****************Simulation  Run Error**********\nThe CAM %s "
                              "returned %s for %s at step %u; the run is stopped.\n",
                              UserVisibleInstanceName.c_str(), value.c_str(), name.c_str(),
                              simulationRunCount),
                    unusedTrace);
                return 0;
            }
            Contact* contact = FindContactByName(name);
            if (contact)
                contact->SetSimulatedValue(v);
            variable.SetDouble(v);
            for (int k = 0; k < 6; ++k) {
                if (!clocks[k])
                    continue;
                SetClockedDoubleValue(name, kFirstClock + k, v);
                // The output's own set follows, so that its earlier values are
                // those of the variable.
                if (contact && IsOutputGroup(contact->GetContactType()) && contact->GetOutputSet())
                    contact->GetOutputSet()->SetClockValue(kFirstClock + k, v);
            }
            break;
        }
        case GenericVariable::kString: {
            const std::size_t open = result.find("FORMULSTRING:", static_cast<std::size_t>(afterName));
            const std::size_t from = open == std::string::npos ? open : open + 13;
            const std::size_t close =
                from == std::string::npos ? from : result.find("FORMULSTRINGEND:", from);
            if (close == std::string::npos) {
                ReportSimulationError(
                    CamFormat("\n****************Simulation  Run Error**********\nThe CAM %s "
                              "returned the string %s without its FORMULSTRING: ... "
                              "FORMULSTRINGEND: text.\n",
                              UserVisibleInstanceName.c_str(), name.c_str()),
                    unusedTrace);
                return 0;
            }
            variable.SetText(TrimBlanks(result.substr(from, close - from)));
            position = static_cast<int>(close + 16);
            break;
        }
        default:
            break;
        }
    }
}

// An input's value at the time becomes the newest sample of its own set on
// every clock that ticked in this step.
ClockedVariableSet* CAMg::SampleInput(Contact& contact, double time) {
    ClockedVariableSet* set = contact.GetInputSet();
    if (!set)
        return nullptr;
    const double value = contact.GetValueAt(time);
    for (int k = 0; k < 6; ++k)
        if (clockTickedThisStep[k])
            set->SetClockValue(kFirstClock + k, value);
    return set;
}

int CAMg::ResampleInputs(double time) {
    for (const auto& contact : contactList)
        if (IsInputGroup(contact->GetContactType()))
            SampleInput(*contact, time);
    return 1;
}
