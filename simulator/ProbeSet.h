// ProbeSet: the live probes of one sheet (SheetProbes of document/SheetProbes.h):
// its signal-source probes and its oscilloscope probes, each the view of one
// record of the sheet's lists, which owns it. The set keeps no list of its
// own: it walks the sheet's records.
//
// InstallProbeSets makes every sheet made afterwards hold one; ProbesOf finds
// it. The view's commands create probes here (a scope probe takes the first
// free channel of the sheet's channel table and enables it in the
// oscilloscope), the circuit file reads and writes them through SheetProbes,
// the delete state removes them, and the simulation driver walks them.
#pragma once

#include <memory>
#include <vector>

#include "document/SheetProbes.h"
#include "simulator/oProbe.h"
#include "simulator/sProbe.h"

class Contact;
class GrafUtil;
class SchematicSheet;

class ProbeSet : public SheetProbes {
public:
    explicit ProbeSet(SchematicSheet& sheet);
    ~ProbeSet() override;

    // ---- SheetProbes -------------------------------------------------------
    void Clear() override;
    void ViewGenerator(ProbeRecord& record) override;
    void ViewScope(ProbeRecord& record) override;
    void Write(LineArray& lines) override;
    void MapIdsAfterRead() override;
    void RemoveDangling() override;
    bool Remove(Drawable* probe) override;
    int GetGeneratorCount() const { return static_cast<int>(Generators().size()); }
    int GetScopeCount() const { return static_cast<int>(Scopes().size()); }
    void DrawAll() override;
    void DrawProbe(Drawable& probe) override;
    Drawable* GeneratorAt(long x, long y) const override;
    Drawable* ScopeAt(long x, long y) const override;
    void BeginProbeDrag(Drawable& probe, long x, long y) override;
    Drawable* TrackProbeDrag(Drawable& probe, long x, long y) override;
    bool DropProbe(Drawable& probe, long x, long y) override;
    void CancelProbeDrag(Drawable& probe) override;
    void SetProbeHover(Drawable& probe, bool on) override;
    // What the selection asks: the probes in list order, the probes on the
    // contacts of an object, a probe's device rectangle, a probe moved to the
    // end of its list (it draws last), a selected probe at the drop of a move.
    std::vector<Drawable*> GetGeneratorProbes() const override;
    std::vector<Drawable*> GetScopeProbes() const override;
    std::vector<Drawable*> ProbesOn(const Drawable& object) const override;
    IRect ProbeRect(const Drawable& probe) const override;
    void MoveToEnd(Drawable& probe) override;
    void ProbeDropped(Drawable& probe, long dx, long dy) override;
    // The window's picture of a dragged placed probe (null: none shown).
    void SetDragFeedback(ProbeDragFeedback* feedback) { dragFeedback = feedback; }

    // ---- the live probes of the sheet's lists, in list order (generators newest
    // first, scope probes in creation order) ----
    std::vector<sProbe*> Generators() const;
    std::string SignalFileNotice(const std::string& circuitPath) override;
    std::vector<oProbe*> Scopes() const;
    // One generator's block as the circuit file reads it: its record at the
    // end of the sheet's list, viewed by a new live probe.
    sProbe* ReadGenerator(const GenericVariableList& block);

    // ---- creating probes ---------------------------------------------------
    // A new unconnected generator probe (not yet in the list: the drop adds it).
    std::unique_ptr<sProbe> MakeGenerator();
    // Puts a placed generator at the head of the list.
    sProbe* AddGenerator(std::unique_ptr<sProbe> probe);
    // A generator connected to the contact at once (automation, drivers,
    // tests); null when it cannot take it.
    sProbe* AddGeneratorAt(Contact* contact, bool differential);
    // A new scope probe on the first free channel, its channel enabled in the
    // oscilloscope (command 33048; not yet in the list); null when all four
    // channels are taken.
    std::unique_ptr<oProbe> MakeScope();
    oProbe* AddScope(std::unique_ptr<oProbe> probe);
    // A scope probe attached to the contact at once, at the head of the list
    // (CKD20View::AddOscilloscopeProbe); null when no channel is free.
    oProbe* AddOscilloscopeProbe(Contact* contact);
    // The probe that owns the generator.
    sProbe* FindGeneratorOwner(const sigGen& generator) const;
    // Every probe takes its contact again (after a read, before a run): the
    // contacts a generator drives name it, a probed contact names its probe.
    void ConnectAll();

private:
    void DrawGenerator(sProbe& probe);
    void DeleteGenerator(std::size_t index);
    void DeleteScope(std::size_t index);
    sProbe* GeneratorOf(Drawable& probe) const;
    oProbe* ScopeOf(Drawable& probe) const;

    SchematicSheet& sheet;
    ProbeDragFeedback* dragFeedback = nullptr;
};

// Every sheet made from now on holds a ProbeSet; the oscilloscope hears when
// the sheet's traces go stale.
void InstallProbeSets();
// The sheet's live probes, or null when it keeps place holders.
ProbeSet* ProbesOf(SchematicSheet& sheet);
