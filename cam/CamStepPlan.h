// CamStepPlan: what a CAM works out once per simulation run so that each step
// pays only for its values (CamSimulation.cpp).
//
// The named values of a step (TZERO, the time, the clock phases, the clocked
// values of the contacts and simulation variables, the string variables, the
// parameters and NumberOfParameters) are the same names at every step of a
// run; only their values change. The plan holds each name once, in the order
// of declaration, with where its value comes from:
//   - the compiled model's two input lists, built once with their names and
//     refreshed in place at every step;
//   - the interpreted program: the names declared without values in front of
//     the parameter declarations and the SIMEQUATIONS: text, compiled once
//     (InterpretProgram), each value set exactly before every run;
//   - the result names met so far, each with the variable, contact and
//     clocked sets it feeds;
//   - the compiled model bound through its library's numeric entry, when it
//     has one: its input arrays (the parameters written once, the other values
//     at every step) and one output per numeric simulation variable.
// The plan is the CAM's and lives from the first step of a run to the reset.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cam/CamServices.h"
#include "foundation/GenericVariable.h"

class ClockedVariableSet;
class Contact;
class InterpretProgram;

struct CamStepPlan {
    enum class Kind { TZero, Time, Phase, Clocked, String };
    struct Value {
        std::string name;
        Kind kind = Kind::TZero;
        const ClockedVariableSet* set = nullptr; // Clocked
        int clock = 0;                           // Clocked: 0..5; Phase: the counter
        int index = 0;                           // Clocked: 0..2
        bool isInt = false;                      // Clocked: an int set
        int global = -1;  // the interpreted program's global, -1 when it has none
        int variable = 0; // String: the simulation variable (1-based), 0 when none
    };
    // Where an entry of the model's input lists gets its value.
    struct Source {
        int value = -1; // index into values; -1: a constant (a parameter)
    };
    // What a returned name feeds.
    struct Result {
        std::string name;
        int variable = 0;                     // index in the defined variables (1-based)
        Contact* contact = nullptr;           // the contact of that name, if any
        ClockedVariableSet* set = nullptr;    // the clocked set of that name, if any
        ClockedVariableSet* output = nullptr; // an output contact's own set
    };

    // What the values offered for a step (in their order) and the parameter declarations make
    // of the list the model sees: nothing in it depends on the CAM beyond them, and the
    // listing never changes once made (the names and texts of the model's input lists point
    // into it).
    struct Listing {
        // The values (each name once, at the first value of that name, with 0 or ""), the
        // parsed parameters and NumberOfParameters, in that order.
        GenericVariableList list;
        std::vector<unsigned char> entered; // of each offered value: the first of its name
        int numberOfParameters = 0;
        std::vector<std::string> constantTexts; // the constant texts (stable storage)
        // The model's input lists as the listing gives them, before a step's values.
        std::vector<CamNumericValue> numeric;
        std::vector<Source> numericSource;
        std::vector<CamTextValue> texts;
        std::vector<Source> textSource;
    };
    // The listing of the offered values with the declarations' text (declarationCount of
    // them), made anew.
    static std::shared_ptr<const Listing> MakeListing(const std::vector<Value>& offered,
                                                      const std::string& declarations,
                                                      int declarationCount);
    // The same, kept for the inputs met most lately: the CAMs of one type offer the same
    // values, and with the same settings the same declarations, at every run. A kept listing
    // is taken only for the same names, kinds, declarations and count, byte for byte.
    static std::shared_ptr<const Listing> KeptListing(const std::vector<Value>& offered,
                                                      const std::string& declarations,
                                                      int declarationCount);

    CamStepPlan();
    ~CamStepPlan();
    // Back to a plan of no run, as a new one is, its lists keeping their room (the CAM takes
    // the same plan again at its next run).
    void Clear();

    std::vector<Value> values; // the offered values that the listing entered
    int numberOfParameters = 0;
    std::shared_ptr<const Listing> listing;
    std::vector<CamNumericValue> numeric;
    std::vector<Source> numericSource;
    std::vector<CamTextValue> texts;
    std::vector<Source> textSource;
    // The interpreted program of the run and its run-count global.
    std::unique_ptr<InterpretProgram> program;
    int runCountGlobal = -1;
    bool programFailed = false;
    std::vector<Result> results;
    // The numeric entry of the compiled model (bound at the first compiled
    // step; null when its library has none, the text contract is used then).
    std::unique_ptr<CamNumericModel> numericModel;
    bool numericTried = false;
    std::vector<double> numericValues;             // the model's numeric inputs
    std::vector<std::pair<int, int>> numericSlots; // (input, value) refreshed per step
    std::vector<const char*> textValues;           // the model's text inputs
    std::vector<std::pair<int, int>> textSlots;    // (input, value) refreshed per step
    std::vector<Result> outputs;                   // one per numeric simulation variable
    std::vector<double> outputValues;
    std::vector<unsigned char> outputWritten;
    // The CAM's variable m_simulation_trace as the run's first step found it
    // (-1: not read yet).
    int traceVariable = -1;
    // The present step.
    int tzero = 0;
    double time = 0;
};
