// SheetProbes: the probes of the sheet as the circuit file and the editing
// code reach them: the signal-source probes ("KV20_Saved_Sprobe" blocks) and
// the oscilloscope probes ("KV20_Saved_Oprobe" blocks) of the view block.
//
// The sheet keeps the one list of each kind (ProbeRecordList of ProbeRecord):
// every probe of the circuit is one record there. The probes that a user sees,
// drags and simulates belong to the simulator, which is built after the
// document: it installs a factory (InstallSheetProbesFactory) that gives every
// sheet made afterwards its live probes, and each live probe is a view of one
// record, owned by it. A sheet without the factory keeps the records as read
// and writes their blocks back unchanged, so that a save never loses a probe.
//
// The scope channels (1 to 4) are the sheet's channel table: the reader of the
// view block checks and reserves a probe's channel before handing its record
// over; a live scope probe frees its channel when it is deleted.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "circuit/Drawable.h"
#include "foundation/GenericVariable.h"
#include "foundation/Geometry.h"
#include "foundation/cStdioFileArray.h"

class SchematicSheet;

// One probe of the sheet. A record that no live probe views keeps its saved
// block as read (variables; a load maps the object ids in it), which is
// written back unchanged. A live probe takes the record's facts out of the
// block when it takes the record, and from then on keeps them here, where the
// sheet, the editing code and the bus read them: a scope probe's channel, the
// contact it watches or drives (contactId; a differential generator's positive
// terminal, with the pair's two terminals in positiveId and negativeId).
struct ProbeRecord {
    enum Kind { Generator, Scope };
    Kind kind = Scope;
    int channel = 0; // scope probes: 1..4
    int contactId = 0;
    int positiveId = 0;
    int negativeId = 0;
    GenericVariableList variables;
    // The live probe that views the record (an sProbe or an oProbe), or null.
    // Declared last: it goes first, while the facts it lets go of are here.
    std::unique_ptr<Drawable> live;

    ProbeRecord() = default;
    explicit ProbeRecord(Kind k) : kind(k) {}
    // A copy holds the same facts and no live probe.
    ProbeRecord(const ProbeRecord& other);
    ProbeRecord& operator=(const ProbeRecord& other);
    ~ProbeRecord();

    // The contact the record names: its field once a live probe views it,
    // else the block's first id variable (0: none).
    int ContactId() const;

    // The names of the variables that hold object ids.
    static const std::vector<std::string>& IdVariables(Kind kind);
    // The block name: "KV20_Saved_Sprobe" or "KV20_Saved_Oprobe".
    static const char* BlockName(Kind kind);
};

// The sheet's list of the records of one kind, in list order. The records stay
// where they are while others come and go, so a live probe may keep its own.
class ProbeRecordList {
    using Slots = std::vector<std::unique_ptr<ProbeRecord>>;

public:
    template <class Slot, class Record>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ProbeRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = Record*;
        using reference = Record&;
        explicit Iterator(Slot at) : m_at(at) {}
        Record& operator*() const { return **m_at; }
        Record* operator->() const { return m_at->get(); }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        Slot m_at;
    };
    using iterator = Iterator<Slots::iterator, ProbeRecord>;
    using const_iterator = Iterator<Slots::const_iterator, const ProbeRecord>;

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    ProbeRecord& operator[](std::size_t i) { return *m_records[i]; }
    const ProbeRecord& operator[](std::size_t i) const { return *m_records[i]; }
    ProbeRecord& front() { return *m_records.front(); }
    ProbeRecord& back() { return *m_records.back(); }
    iterator begin() { return iterator(m_records.begin()); }
    iterator end() { return iterator(m_records.end()); }
    const_iterator begin() const { return const_iterator(m_records.begin()); }
    const_iterator end() const { return const_iterator(m_records.end()); }

    // A copy of the record at the end (no live probe).
    void push_back(const ProbeRecord& record) {
        Insert(size(), std::make_unique<ProbeRecord>(record));
    }
    // The record at index at (0: the head); returns it.
    ProbeRecord& Insert(std::size_t at, std::unique_ptr<ProbeRecord> record);
    // Deletes the record at the index, with its live probe.
    void Erase(std::size_t index);
    // Moves the record at the index to the end (it keeps its place in memory).
    void MoveToBack(std::size_t index);
    void clear() { m_records.clear(); }
    // The index of the record that the live probe views; size() when none does.
    std::size_t IndexOf(const Drawable* live) const;

private:
    Slots m_records;
};

class SheetProbes {
public:
    virtual ~SheetProbes() = default;
    // Deletes every probe (a new or opened circuit); the channels are freed
    // by the sheet.
    virtual void Clear() = 0;
    // A record as read, in the sheet's list already (in file order: a
    // generator's at the head of its list, a scope probe's, its channel
    // reserved, at the end): its live probe takes the block's facts.
    virtual void ViewGenerator(ProbeRecord& record) = 0;
    virtual void ViewScope(ProbeRecord& record) = 0;
    // Appends the blocks of the scope probes with a live probe, then the
    // generators' (in list order).
    virtual void Write(LineArray& lines) = 0;
    // The load's id translation has ended: stored object ids are mapped.
    virtual void MapIdsAfterRead() = 0;
    // After a deletion: the live probes whose contact is gone are deleted (a
    // scope probe frees its channel).
    virtual void RemoveDangling() = 0;
    // Deletes one live probe of the sheet with its record (the delete state);
    // false when the object is no probe of this sheet.
    virtual bool Remove(Drawable* probe) = 0;
    // The load notice's lines about signal files that the generators of a
    // circuit read from outside its folder (none: empty).
    virtual std::string SignalFileNotice(const std::string& circuitPath) { return {}; }
    // Draws every probe on the sheet's layer (the paint pass).
    virtual void DrawAll() {}
    // Draws one probe of the sheet (the picture of a selection).
    virtual void DrawProbe(Drawable& probe) {}
    // The generator probe or the scope probe under a device point, or null.
    virtual Drawable* GeneratorAt(long x, long y) const { return nullptr; }
    virtual Drawable* ScopeAt(long x, long y) const { return nullptr; }

    // What the selection asks of the probes (the defaults: no probes).
    // The probes in list order.
    virtual std::vector<Drawable*> GetGeneratorProbes() const { return {}; }
    virtual std::vector<Drawable*> GetScopeProbes() const { return {}; }
    // The probes on the contacts of an object (a CAM, an IO cell).
    virtual std::vector<Drawable*> ProbesOn(const Drawable& object) const { return {}; }
    // The probe's device rectangle (client pixels).
    virtual IRect ProbeRect(const Drawable& probe) const { return {}; }
    // Moves the probe to the end of its list, so that it draws last.
    virtual void MoveToEnd(Drawable& probe) {}
    // A selected probe at the drop of a move by (dx, dy) device pixels: a
    // generator probe moves along when the object it is on is selected; a
    // scope probe whose contact left every chip is deleted.
    virtual void ProbeDropped(Drawable& probe, long dx, long dy) {}

    // A placed probe dragged to another contact (the default edit state),
    // device pixels: its picture follows the pointer from the press point,
    // every move highlights the contact it would take (returned, or null),
    // and the drop takes the highlighted contact (true: the probe moved to
    // it, the circuit is modified and the traces are stale); a drop on
    // nothing, or the end of the drag, keeps the old connection.
    virtual void BeginProbeDrag(Drawable& probe, long x, long y) {}
    virtual Drawable* TrackProbeDrag(Drawable& probe, long x, long y) { return nullptr; }
    virtual bool DropProbe(Drawable& probe, long x, long y) { return false; }
    virtual void CancelProbeDrag(Drawable& probe) {}
    // The hover look of a probe (its picture drawn selected).
    virtual void SetProbeHover(Drawable& probe, bool on) {}
};

using SheetProbesFactory = std::function<std::unique_ptr<SheetProbes>(SchematicSheet&)>;
// Installs the factory of the live probes (an empty one: records kept as read
// again).
// Sheets made before keep what they have.
void InstallSheetProbesFactory(SheetProbesFactory factory);
const SheetProbesFactory& GetSheetProbesFactory();
