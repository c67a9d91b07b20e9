// SheetProbes: the probes of the sheet as the circuit file and the editing
// code reach them: the signal-source probes ("KV20_Saved_Sprobe" blocks) and
// the oscilloscope probes ("KV20_Saved_Oprobe" blocks) of the view block.
//
// The probes themselves belong to the simulator, which is built after the
// shell: it installs a factory (InstallSheetProbesFactory) that gives every
// sheet made afterwards its live probes. A sheet without one keeps the blocks
// as read (ProbePlaceholder, document/SchematicSheet.h) and writes them back
// unchanged, so that a save never loses a probe.
//
// The scope channels (1 to 4) are the sheet's channel table: the reader of the
// view block checks and reserves a probe's channel before handing its block
// over; a live scope probe frees its channel when it is deleted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GenericVariable.h"
#include "foundation/Geometry.h"
#include "foundation/cStdioFileArray.h"

class Drawable;
class SchematicSheet;

class SheetProbes {
public:
    virtual ~SheetProbes() = default;
    // Deletes every probe (a new or opened circuit); the channels are freed
    // by the sheet.
    virtual void Clear() = 0;
    // One block of the view block, in file order: a generator probe goes to
    // the head of its list, a scope probe (its channel reserved) to the end.
    virtual void ReadGenerator(const GenericVariableList& block) = 0;
    virtual void ReadScope(int channel, const GenericVariableList& block) = 0;
    // Appends the scope probes' blocks, then the generators' (in list order).
    virtual void Write(LineArray& lines) = 0;
    // The load's id translation has ended: stored object ids are mapped.
    virtual void MapIdsAfterRead() = 0;
    // After a deletion: the probes whose contact is gone are deleted (a scope
    // probe frees its channel).
    virtual void RemoveDangling() = 0;
    // Deletes one probe of the sheet (the delete state); false when the object
    // is no probe of this sheet.
    virtual bool Remove(Drawable* probe) = 0;
    virtual int GetGeneratorCount() const = 0;
    // The load notice's lines about signal files that the generators of a
    // circuit read from outside its folder (none: empty).
    virtual std::string SignalFileNotice(const std::string& circuitPath) { return {}; }
    virtual int GetScopeCount() const = 0;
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
// Installs the factory of the live probes (an empty one: place holders again).
// Sheets made before keep what they have.
void InstallSheetProbesFactory(SheetProbesFactory factory);
const SheetProbesFactory& GetSheetProbesFactory();
