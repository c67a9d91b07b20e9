/*
 * Turns the admitted states and transitions into output blocks and drives a whole generation run.
 * RunStateDrivenGeneration validates first, then checks the output names, and then hands over to
 * the raw data writer or to the C code writer registered in StateDrivenEnvironment. For C code,
 * each dynamic address is gathered in turn into primary and transition blocks, with images
 * produced through a cache that lives for one gathering. Problems with single states are collected
 * as text and the run goes on with what is left. Validation deletes states, so it has to come
 * before anything that holds pointers to them.
 */
#include "configdata/StateDrivenGeneration.h"

#include <cstdio>
#include <filesystem>

#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenRawDataWriter.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

// The three leading blanks and the closing line break let callers append these lines directly
// under a heading.
std::string StateLine(const std::string& name, const std::string& reason) {
    return "   State '" + name + "': " + reason + "\n";
}

namespace {

// The images of one gathering: each sub-state is produced once, however many
// transitions use it (producing may reroute a chip).
class ImageCache {
public:
    // The sub-state with its image; false with the reason in errors (once per
    // sub-state) when it cannot be produced.
    bool Produce(SubState& s, std::string& errors) {
        // A hit copies the stored image into the caller's sub-state, since the caller may have
        // built a fresh SubState for the same thing. A stored failure returns false without adding
        // its error again: with transitions A to B and A to C and a failing A, the reason appears
        // once.
        for (const Entry& e : m_entries)
            if (e.subState.SameAs(s)) {
                if (e.ok)
                    s.SetImage(e.image);
                return e.ok;
            }
        Entry entry{SubState(s.GetState(), s.GetName()), {}, true};
        try {
            // On a first request GetImage is called on the caller's own sub-state, and the cache
            // keeps a copy. Only KvError counts as a failed sub-state; other exceptions leave the
            // function.
            entry.image = s.GetImage();
        } catch (const KvError& e) {
            entry.ok = false;
            errors += StateLine(s.GetState()->GetName(), e.Text());
        }
        // Failures are stored too, otherwise each further transition would try to produce the
        // image again.
        m_entries.push_back(entry);
        return entry.ok;
    }

private:
    struct Entry {
        SubState subState;
        ConfigRamImage image;
        bool ok = true;
    };
    std::vector<Entry> m_entries;
};

} // namespace

// ---- OutputBlock ------------------------------------------------------------------

void OutputBlock::BuildPrimary(const std::string& blockLabel, const ConfigRamImage& image,
                               int chipType, int address1) {
    label = blockLabel;
    primary = true;
    data.BuildPrimaryFromImage(image.bytes, chipType, address1, true);
}

void OutputBlock::BuildTransition(const std::string& blockLabel, const ConfigRamImage& image,
                                  int address1, const TransitionRanges& ranges) {
    label = blockLabel;
    primary = false;
    data.BuildTransitionFromImage(image.bytes, address1, ranges.GetEntries());
}

std::string OutputBlock::GetFileName() const {
    std::string name;
    // Drops the characters that Windows does not allow in file names and keeps the rest, including
    // blanks. The label "A/B: on" becomes "AB on".
    for (char c : label)
        if (std::string_view("/\\:\"*?<>|").find(c) == std::string_view::npos)
            name += c;
    return name;
}

// ---- StateDrivenWriter ------------------------------------------------------------

void StateDrivenWriter::GatherOutputBlocks(int address1, std::vector<OutputBlock>& primaries,
                                           std::vector<OutputBlock>& transitions,
                                           std::string& notes, std::string& errors) {
    std::vector<std::string> noteLines;
    std::vector<State*> states;
    Singleton<StateManager>::Instance().GetStatesOfAddress1(states, address1);
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    // One cache serves the whole address, so the sub-states shared by several transitions are
    // produced once.
    ImageCache images;

    if (manager.GetTransMode() == TransitionManager::kAnyToAny) {
        std::vector<SubState> subStates;
        for (State* s : states) {
            std::vector<std::string> names;
            s->AppendSubStateNames(names);
            for (const std::string& name : names) {
                SubState sub(s, name);
                // A sub-state without an image is left out here, so it affects neither the common
                // ranges nor the blocks.
                if (images.Produce(sub, errors))
                    subStates.push_back(sub);
            }
        }
        // The pointers are taken only after subStates is complete, because growing the vector
        // would move its elements and leave them dangling.
        std::vector<SubState*> all;
        for (SubState& s : subStates)
            all.push_back(&s);
        TransitionRanges ranges;
        // In this mode one set of ranges covers all sub-states of the address. Any state can
        // follow any other, so each transition block has to carry every place where some of them
        // differ.
        ranges.Build(all);
        // An address without any configuration has nothing identical to tell.
        if (ranges.IsEmpty() && !subStates.empty()) {
            char line[32];
            // The longest int still fits the buffer: 13 characters of text, up to 11 for the
            // number, the line break and the end mark make 26.
            std::snprintf(line, sizeof line, "    Address1 %3d\n", address1);
            noteLines.push_back(line);
        }
        for (SubState& s : subStates) {
            State* state = s.GetState();
            if (s.IsPrimary()) {
                OutputBlock block;
                block.BuildPrimary(s.GetLabel(), s.GetImage(), state->GetChipType(),
                                   state->GetAddress1());
                primaries.push_back(std::move(block));
            }
            // Empty ranges mean the images do not differ, so there is nothing to write for a
            // transition. Primary blocks are still made above.
            if (!ranges.IsEmpty()) {
                OutputBlock block;
                block.BuildTransition(s.GetLabel(), s.GetImage(), state->GetAddress1(), ranges);
                transitions.push_back(std::move(block));
            }
        }
    } else {
        std::vector<Transition*> list;
        manager.GetTransitionsOfAddress1(list, address1);
        for (Transition* t : list) {
            SubState from(t->GetFromState(), t->GetFromSubState());
            SubState to(t->GetToState(), t->GetToSubState());
            // Both ends are produced before the test, so when both fail, both reasons reach the
            // errors in one run.
            const bool fromOk = images.Produce(from, errors);
            const bool toOk = images.Produce(to, errors);
            if (!fromOk || !toOk)
                continue;
            // Here the ranges belong to a single pair, so the block holds just what differs
            // between these two images.
            TransitionRanges ranges;
            ranges.Build({&from, &to});
            const std::string label = from.GetLabel() + " to " + to.GetLabel();
            if (t->IsPrimary()) {
                OutputBlock block;
                // The primary block loads the starting image and the transition block below
                // carries the target image, both under the same label. For a primary transition
                // from A to B, A is the full configuration and B supplies the changes.
                block.BuildPrimary(label, from.GetImage(), from.GetState()->GetChipType(),
                                   from.GetState()->GetAddress1());
                primaries.push_back(std::move(block));
            }
            if (!ranges.IsEmpty()) {
                OutputBlock block;
                block.BuildTransition(label, to.GetImage(), to.GetState()->GetAddress1(), ranges);
                transitions.push_back(std::move(block));
            } else {
                noteLines.push_back("    " + label + "\n");
            }
        }
    }
    // The heading is added once per address and only when there are lines for it, so an empty
    // notes text tells the caller there is nothing to report.
    if (!noteLines.empty()) {
        notes += kIdenticalCircuitsHeading;
        for (const std::string& line : noteLines)
            notes += line;
    }
}

bool StateDrivenWriter::OutputFileExists(const std::string& path) {
    return SomethingLiesAt(path);
}

bool StateDrivenWriter::ConfirmReplaceOutputFiles(const std::string& folder) {
    std::string text = kReplaceOutputFiles;
    if (!folder.empty())
        text += "\n\nOutput folder: " + folder;
    // Any answer other than Yes counts as a refusal.
    return ShowMessageBox(text, kStateDrivenCaption, kMbYesNo | kMbIconQuestion) == kIdYes;
}

// ---- notes, errors and checks -----------------------------------------------------

void AppendAddressNotes(std::string& runNotes, int address1, const std::string& addressNotes) {
    if (addressNotes.empty())
        return;
    // Each address's notes already end with a line break, so this one puts a blank line between
    // two addresses and none before the first.
    if (!runNotes.empty())
        runNotes += "\n";
    runNotes += "Notes for chip address " + std::to_string(address1) + "\n" + addressNotes;
}

void ShowGenerationNotes(const std::string& runNotes) {
    if (!runNotes.empty())
        ShowMessageBox(runNotes, kStateDrivenCaption, kMbOk);
}

void ShowGenerationErrors(const std::string& errors) {
    if (!errors.empty())
        ShowMessageBox(kErrorsHeading + errors, kStateDrivenCaption, kMbOk | kMbIconExclamation);
}

void CheckStateValidity(std::string& errors) {
    StateManager& manager = Singleton<StateManager>::Instance();
    std::vector<State*> states;
    manager.GetAll(states);
    for (State* s : states) {
        std::string message;
        // Reset for each state, so that one state's answer does not decide over the next.
        bool remove = true;
        if (s->CheckValidity(message, remove))
            continue;
        // The line must be built before the deletion, since it reads the state's name.
        errors += StateLine(s->GetName(), message);
        if (remove)
            manager.Delete(s);
    }
}

void CheckAddress1Conflicts(std::string& errors) {
    StateManager& manager = Singleton<StateManager>::Instance();
    std::vector<int> addresses;
    StateManager::GetDynamicAddress1List(addresses);
    for (int address1 : addresses) {
        std::vector<State*> states;
        manager.GetStatesOfAddress1(states, address1);
        int reference = kNoChipType;
        for (State* s : states) {
            // The first state with a chip type sets the reference for its address, so the
            // manager's order decides which states stay. With types none, X, Y, X the second state
            // becomes the reference and the third is deleted.
            if (reference == kNoChipType) {
                reference = s->GetChipType();
                continue;
            }
            if (s->GetChipType() != reference) {
                errors += StateLine(s->GetName(), "Conflicting Address1.");
                manager.Delete(s);
            }
        }
    }
}

bool ValidateStates(std::string& report) {
    std::string errors;
    // Invalid states go first so that a deleted one cannot set the reference type in the conflict
    // check. The purge follows both, when no more states will be deleted.
    CheckStateValidity(errors);
    CheckAddress1Conflicts(errors);
    Singleton<TransitionManager>::Instance().Purge();
    report = errors.empty() ? std::string() : kErrorsHeading + errors;
    return errors.empty();
}

// ---- the run ----------------------------------------------------------------------

StateDrivenCCodeJob BuildStateDrivenCCodeJob(std::string& errors) {
    const StateDrivenOptions& options = Singleton<StateDrivenOptions>::Instance();
    StateDrivenCCodeJob job;
    job.folder = options.GetOutputDirectory();
    job.headerBase = options.GetFileH();
    job.sourceBase = options.GetFileC();
    std::vector<int> addresses;
    StateManager::GetDynamicAddress1List(addresses);
    std::vector<OutputBlock> primaries, transitions;
    StateDrivenWriter gatherer;
    for (int address1 : addresses) {
        // Fresh for each address, because AppendAddressNotes puts the address line in front of it.
        // The errors and both block lists run on across the addresses.
        std::string notes;
        gatherer.GatherOutputBlocks(address1, primaries, transitions, notes, errors);
        AppendAddressNotes(job.notes, address1, notes);
    }
    // The C writer numbers primaries and transitions separately, each in
    // gathering order.
    for (OutputBlock& b : primaries)
        job.blocks.push_back(std::move(b));
    // With addresses 1 and 2 the job holds the primaries of 1, the primaries of 2, then the
    // transitions of 1 and of 2. The blocks are moved, so the local lists must not be read
    // afterwards.
    for (OutputBlock& b : transitions)
        job.blocks.push_back(std::move(b));
    return job;
}

StateDrivenRunResult RunStateDrivenGeneration(const void* parent) {
    StateDrivenRunResult result;
    std::string report;
    // A failed validation does not stop the run: the deletable states are already gone, and
    // generation continues with the remaining ones once the user has seen the report.
    if (!ValidateStates(report))
        ShowMessageBox(report, kStateDrivenCaption, kMbOk, parent);
    const StateDrivenOptions& options = Singleton<StateDrivenOptions>::Instance();
    const std::string refused = options.CheckOutputNames();
    if (!refused.empty()) {
        ShowMessageBox(refused, kStateDrivenCaption, kMbOk | kMbIconStop, parent);
        result.error = refused;
        return result;
    }
    if (!options.GetOutputCCode()) {
        StateDrivenRawDataWriter writer;
        return writer.Run();
    }
    const StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
    // Tested before the job is built, because gathering produces the images, which may reroute a
    // chip, and that work would be wasted without a writer.
    if (!env.runCCodeWriter) {
        result.error = "The state-driven C code writer is not part of this program.";
        ShowMessageBox(result.error, kStateDrivenCaption, kMbOk | kMbIconStop, parent);
        return result;
    }
    std::string errors;
    StateDrivenCCodeJob job = BuildStateDrivenCCodeJob(errors);
    // Shown before the writer starts. The job holds just the blocks whose images could be
    // produced, and it is written even when there were errors.
    ShowGenerationErrors(errors);
    return env.runCCodeWriter(job);
}
