// ICamClocks, ICamClock, ILut and ILutEntry.
#include "automation/Objects.h"

#include "automation/LutFile.h"

#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "cam/DialogItems.h"
#include "cam/LutText.h"
#include "foundation/FileRead.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace automation {

namespace {

// Null when the CAM has no owner or its owner is not a chip; callers take that as not being inside
// a chip.
chip* ChipOfCam(const CAMg& cam) {
    return dynamic_cast<chip*>(cam.GetOwner());
}

// Called only for the exception that Assignment throws when the clock is unused.
void CheckInUse(const CamClockObject& o) {
    o.Assignment();
}

} // namespace

// --- ICamClocks and ICamClock ----------------------------------------------------------------

CamClocksObject::CamClocksObject(AutomationServer& server, CamObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {
    // All six clocks get an object at once, used or not, and Items filters them on each call. A
    // clock that comes into use later therefore needs no new object. Owning them lets Disconnect
    // take them off the bus with this collection.
    for (int i = 0; i < 6; ++i) {
        m_clocks.push_back(server.Make<CamClockObject>("CamClock", owner, i));
        Own(m_clocks.back());
    }
}

// The list follows the present assignments, so positions shift when they change: with only the
// first and third clocks assigned, position 1 is the third clock.
std::vector<AutoObject*> CamClocksObject::Items() {
    std::vector<AutoObject*> items;
    for (CamClockObject* clock : m_clocks)
        if (m_owner.Cam().GetChipClockAssignment(clock->Letter()) != -1)
            items.push_back(clock);
    return items;
}

// Accepts three kinds of index. A text names a clock by letter in any case, as "b", "clockb" or
// "Clock B". A number from 0 is a position among the clocks in use. A number from -1 to -6 is a
// fixed clock type, whatever is in use. Text is not tried as a number, so "0" is refused.
AutoObject& CamClocksObject::ItemOfValue(const Value& v) {
    const std::vector<AutoObject*> items = Items();
    int type = 0;
    if (const std::string* text = AsText(v)) {
        std::string name = *text;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        type = 0;
        for (int i = 0; i < 6; ++i) {
            const std::string letter(1, static_cast<char>('a' + i));
            // The letters map to the same negative types as numbers do: "clock b" has i = 1 and
            // gives -2. Zero can thus stand for no match.
            if (name == letter || name == "clock" + letter || name == "clock " + letter)
                type = -1 - i;
        }
        if (type == 0)
            Fail("Invalid CAM clock.");
    } else {
        // Overflow and type mismatch both end in the one message about an invalid clock.
        try {
            type = ToInt32(v);
        } catch (const AutomationError&) {
            Fail("Invalid CAM clock.");
        }
        // Positions count only clocks in use, so this branch needs no CheckInUse.
        if (type >= 0) {
            if (type >= static_cast<int>(items.size()))
                Fail("The requested member of the collection does not exist.");
            return *items[static_cast<std::size_t>(type)];
        }
        if (type < -6)
            Fail("The requested member of the collection does not exist.");
    }
    // Turns the type back into a slot: -2 gives -1 - (-2) = 1. m_clocks also holds unused clocks,
    // hence the check that follows.
    CamClockObject& clock = *m_clocks[static_cast<std::size_t>(-1 - type)];
    CheckInUse(clock);
    return clock;
}

const InterfaceSpec& CamClocksObject::Spec() {
    // Built once, on first use, and shared by all objects of the class. The other Spec functions
    // here do the same.
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamClocks");
        SpecBuilder<CamClocksObject> b(s);
        b.Get("Count", "i",
              [](auto& o) { return Value(static_cast<std::int32_t>(o.Items().size())); });
        b.Method("Item", {{"index", "v"}}, "o",
                 [](auto& o, const CallArgs& a) { return Value(o.ItemOfValue(a[0]).Ref()); });
        AddItemsMember(b);
        return s;
    }();
    return spec;
}

CamClockObject::CamClockObject(AutomationServer& server, CamObject& owner, int index)
    : AutoObject(server, Spec()), m_owner(owner), m_index(index) {}

// Reads the CAM afresh on each call, so the answer follows later changes. Throws when the clock is
// unused, so a returned value is never -1.
int CamClockObject::Assignment() const {
    const int assigned = m_owner.Cam().GetChipClockAssignment(Letter());
    if (assigned == -1)
        Fail("CAM \"" + Name() + "\" is not currently in use.");
    return assigned;
}

const InterfaceSpec& CamClockObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamClock");
        SpecBuilder<CamClockObject> b(s);
        // The inverse of the slot computation in ItemOfValue: indexes 0 to 5 give -1 to -6, and
        // passing this value to Item finds the same clock while it is in use.
        b.Get("Type", "i", [](auto& o) { return Value(static_cast<std::int32_t>(-1 - o.Index())); });
        b.Get("Name", "s", [](auto& o) { return Value(o.Name()); });
        b.GetPut(
            "ChipClock", "o",
            [](CamClockObject& o) {
                // Asked before the chip, so an unused clock is reported as such even on a CAM
                // outside a chip.
                const int assigned = o.Assignment();
                chip* c = ChipOfCam(o.Owner().Cam());
                if (!c)
                    Fail("CAM \"" + o.Owner().Cam().GetUserVisibleInstanceName() +
                         "\" is not inside a chip, and is not associated with a chip clock.");
                ChipObject* chipObject = o.Server().ObjectOf(c);
                ChipClockObject* clock = chipObject ? chipObject->clocks->OfType(assigned) : nullptr;
                // The null reference stands for a chip or chip clock that has no automation
                // object.
                return Value(clock ? clock->Ref() : ObjectPath{});
            },
            [](CamClockObject& o, const Value& v) {
                // The checks run from here down to HasClock, before the first variable is set, so
                // a refused call leaves the CAM as it was.
                o.Server().CheckAllowed("You cannot set a CAM clock");
                o.Assignment();
                CAMg& cam = o.Owner().Cam();
                chip* c = ChipOfCam(cam);
                if (!c)
                    Fail("CAM \"" + cam.GetUserVisibleInstanceName() +
                         "\" is not inside a chip, and cannot be associated with a chip clock.");
                ChipObject* chipObject = o.Server().ObjectOf(c);
                if (!chipObject)
                    Fail("Invalid chip clock.");
                int type = -1;
                // Whatever reason the chip's collection gives for refusing the value, the client
                // sees one message about the chip clock.
                try {
                    type = static_cast<ChipClockObject&>(chipObject->clocks->ItemOfValue(v)).Type();
                } catch (const AutomationError&) {
                    Fail("Invalid chip clock.");
                }
                if (!c->Clocks().HasClock(type))
                    Fail("CAM clock must be set to a valid chip clock.");
                const std::string prefix = "clock" + o.Letter();
                // The assignment and the divisor belong together: the divisor is taken from the
                // newly assigned chip clock, and setting only one would leave the pair
                // inconsistent.
                cam.SetIntVariable(prefix + "_chipClock_assignment", type);
                cam.SetIntVariable(prefix + "_systemClock_divisor",
                                   static_cast<int>(c->Clocks().ClockDivisor(type)));
                // The order matters: the clock frequencies are updated from the new variables
                // first, and the CAM's equations run after that.
                CAM_Dialog dialog(cam);
                dialog.UpdateClockFrequencies();
                cam.runDialogEquations();
                o.Server().Changed();
            });
        return s;
    }();
    return spec;
}

// --- ILut and ILutEntry ------------------------------------------------------------------------

namespace {

const Dialog_LookupTable* TableOf(CAMg& cam) {
    return cam.GetFirstLookupTable();
}

// Tabs times the first table size, for example 2 tabs of 16 values give 32. A CAM without a table,
// or one whose table lists no sizes, gives 0.
int ExpectedEntries(CAMg& cam) {
    const Dialog_LookupTable* t = TableOf(cam);
    if (!t || t->tableSizes.empty())
        return 0;
    return t->TabCount() * t->tableSizes.front();
}

[[noreturn]] void NoLut() {
    Fail("The CAM does not currently use a LUT.");
}

} // namespace

// Having a lookup table is not enough: the CAM must also name the variable that holds its values.
bool UsesLut(CAMg& cam) {
    return TableOf(cam) != nullptr && !cam.GetLookUpTableName().empty();
}

// Entries are made only when the stored text has exactly the expected number of values. Otherwise
// the object still exists, but without entries, and ReadTable decides on each access whether the
// table can be used.
LutObject::LutObject(AutomationServer& server, CamObject& owner)
    : AutoObject(server, Spec()), m_owner(owner) {
    CAMg& cam = owner.Cam();
    std::string text;
    if (UsesLut(cam) && cam.GetStringVariable(cam.GetLookUpTableName(), text) &&
        LutTextGetSize(text) == ExpectedEntries(cam))
        for (int i = 0; i < ExpectedEntries(cam); ++i) {
            m_entries.push_back(server.Make<LutEntryObject>("LutEntry", *this, i));
            Own(m_entries.back());
        }
}

// Returns a copy of the table's text after checking it. The other methods call this first, because
// it establishes that the text holds Count() values and that an index below Count() lies within
// it.
std::string LutObject::ReadTable(bool realized) const {
    CAMg& cam = m_owner.Cam();
    if (!UsesLut(cam))
        NoLut();
    std::string text;
    // The realized values live in a second variable whose name adds a suffix: "Table" is paired
    // with "Table_Realized".
    const std::string name = cam.GetLookUpTableName() + (realized ? "_Realized" : "");
    if (!cam.GetStringVariable(name, text))
        Fail("Unable to retrieve LUT values.");
    const int expected = ExpectedEntries(cam);
    // Both sizes are compared because the entries date from construction while the text and the
    // expected size are current. The message gives them in the order expected, stored, entries.
    if (LutTextGetSize(text) != expected || Count() != expected) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "The LUT has failed size integrity checks. (%d:%d:%d)", expected,
                      LutTextGetSize(text), Count());
        Fail(message);
    }
    return text;
}

// Stores the whole table, then runs the equations on it, then marks the document modified and
// repaints. It does not ask CheckAllowed itself; callers must have done so.
void LutObject::WriteTable(const std::string& text) const {
    CAMg& cam = m_owner.Cam();
    cam.SetStringVariable(cam.GetLookUpTableName(), text);
    cam.runDialogEquations();
    Server().Changed();
}

// Indexes start at 0, so Count() itself is already out of range.
void LutObject::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        Fail("Index out of range.");
}

namespace {

double EntryValue(const LutObject& lut, int index, bool realized) {
    const std::string text = lut.ReadTable(realized);
    lut.CheckIndex(index);
    return LutTextGetValue(index, text);
}

// Works on a local copy of the text, so a refused index, a refused change or a bad value leaves
// the CAM untouched.
void SetEntryValue(const LutObject& lut, int index, double value) {
    std::string text = lut.ReadTable(false);
    lut.CheckIndex(index);
    lut.Server().CheckAllowed("You cannot modify the LUT");
    // Messages count values from 1, so a failure at index 0 names value 1.
    if (!LutTextSetValue(index, text, value))
        Fail("Value " + std::to_string(index + 1) + " is not a valid number.");
    lut.WriteTable(text);
}

} // namespace

const InterfaceSpec& LutObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ILut");
        SpecBuilder<LutObject> b(s);
        b.Method("Item", {{"itemIndex", "i"}}, "d", [](LutObject& o, const CallArgs& a) {
            return Value(EntryValue(o, ToInt32(a[0]), false));
        });
        b.Method("SetItem", {{"itemIndex", "i"}, {"value", "d"}}, "",
                 [](LutObject& o, const CallArgs& a) {
                     SetEntryValue(o, ToInt32(a[0]), ToDouble(a[1]));
                     return Value();
                 });
        b.Method("Items", {}, "ao", [](LutObject& o, const CallArgs&) {
            std::vector<ObjectPath> paths;
            for (LutEntryObject* e : o.Entries())
                paths.push_back(e->Ref());
            return Value(std::move(paths));
        });
        b.Get("Count", "i", [](LutObject& o) { return Value(static_cast<std::int32_t>(o.Count())); });
        b.Get("Description", "s", [](LutObject& o) {
            const Dialog_LookupTable* t = TableOf(o.Owner().Cam());
            if (!t || !UsesLut(o.Owner().Cam()))
                NoLut();
            return Value(t->description);
        });
        b.Method(
            "Clear", {}, "",
            [](LutObject& o, const CallArgs& a) {
                std::string text = o.ReadTable(false);
                o.Server().CheckAllowed("You cannot modify the LUT");
                // Without the option the table is filled with zeros. The value is converted before
                // the loop, so a mismatch ends the call with nothing written.
                const double value = a.Option("Value") ? ToDouble(*a.Option("Value")) : 0.0;
                // All entries change in the local text and are stored once, so the equations run
                // once instead of once per entry.
                for (int i = 0; i < o.Count(); ++i)
                    LutTextSetValue(i, text, value);
                o.WriteTable(text);
                return Value();
            },
            {"Value"});
        b.Method("GetEntry", {{"itemIndex", "i"}}, "o", [](LutObject& o, const CallArgs& a) {
            const int i = ToInt32(a[0]);
            // Has its own range test instead of CheckIndex, to answer with the message that
            // collections use.
            if (i < 0 || i >= o.Count())
                Fail("The requested member of the collection does not exist.");
            return Value(o.Entries()[static_cast<std::size_t>(i)]->Ref());
        });
        b.Method("LoadFile", {{"fileName", "s"}}, "", [](LutObject& o, const CallArgs& a) {
            std::string text = o.ReadTable(false);
            o.Server().CheckAllowed("You cannot modify the LUT");
            const std::string path = ToText(a[0]);
            // The limit is 16 * 1,048,576 = 16,777,216 bytes.
            const FileReadResult file = ReadRegularFile(path, 16u << 20);
            // A failure may come without a system error number; EINVAL then gives a real error
            // text, where strerror(0) would describe success.
            if (file.status != FileReadResult::Status::Ok)
                Fail(file.status == FileReadResult::Status::TooLarge
                         ? path + ": the file is too large."
                         : path + ": " + std::strerror(file.error ? file.error : EINVAL));
            std::vector<double> values;
            int bad = 0;
            // The whole file is parsed before an entry is set, so a bad value leaves the table as
            // it was. The parser gives the position of that value in bad.
            if (!ReadLutFileValues(file.data, o.Count(), values, bad))
                Fail("Value " + std::to_string(bad) + " is not a valid number.");
            // Runs over the values that were read; entries beyond them keep the values they had.
            for (std::size_t i = 0; i < values.size(); ++i)
                LutTextSetValue(static_cast<int>(i), text, values[i]);
            o.WriteTable(text);
            return Value();
        });
        b.Method("SaveFile", {{"fileName", "s"}}, "", [](LutObject& o, const CallArgs& a) {
            std::string path = ToText(a[0]);
            // Looks for a dot only in the last four characters, or in the whole path when it is
            // shorter. "table.txt" stays as it is, while "data.table" ends in "able" and becomes
            // "data.table.csv".
            const std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
            if (tail.find('.') == std::string::npos)
                path += ".csv";
            // The table is read and formatted before the file is opened, because opening with "wb"
            // empties an existing file; a LUT that cannot be read then costs no data.
            const std::string text = o.ReadTable(false);
            std::vector<double> values;
            for (int i = 0; i < o.Count(); ++i)
                values.push_back(LutTextGetValue(i, text));
            const std::string bytes = LutFileText(values);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                Fail(std::string(std::strerror(errno)).substr(0, 512));
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            // Kept now, because the fclose that follows may change errno.
            const int error = errno;
            // The file is closed whether or not the write succeeded. fclose also flushes buffered
            // data, so a full disk may show only here. A short write reports the saved error, a
            // failed close the current one.
            if (std::fclose(file) != 0 || !written)
                Fail(std::string(std::strerror(written ? errno : error)).substr(0, 512));
            return Value();
        });
        return s;
    }();
    return spec;
}

// An entry holds only its table and index; its values are read from the CAM on each access, so it
// cannot go stale.
LutEntryObject::LutEntryObject(AutomationServer& server, LutObject& table, int index)
    : AutoObject(server, Spec()), m_table(table), m_index(index) {}

const InterfaceSpec& LutEntryObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ILutEntry");
        SpecBuilder<LutEntryObject> b(s);
        b.Get("Index", "i", [](auto& o) { return Value(static_cast<std::int32_t>(o.Index())); });
        b.GetPut(
            "Value", "d", [](auto& o) { return Value(EntryValue(o.Table(), o.Index(), false)); },
            [](LutEntryObject& o, const Value& v) {
                // Goes through the same path as SetItem, so the index, permission and number
                // checks apply here too, and each assignment runs the CAM's equations.
                SetEntryValue(o.Table(), o.Index(), ToDouble(v));
            });
        // Read-only: it comes from the realized table, which nothing here writes directly.
        b.Get("Realized", "d",
              [](auto& o) { return Value(EntryValue(o.Table(), o.Index(), true)); });
        return s;
    }();
    return spec;
}

} // namespace automation
