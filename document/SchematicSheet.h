// SchematicSheet: the headless model of the schematic view.
//
// The sheet is everything of the view that is not a window: the drawing layer
// (the world/device mapping, zoom and scroll origin; drawing goes to a target
// that the window supplies, or nowhere when headless), the drawn wires, the
// obstacle list of the wire routers, the probe records with the four
// oscilloscope channel slots, the simulation settings and file versions that
// the view block of the circuit file holds, the wire, contact and CAM under a
// point, the active chip, the zoom steps, and the paint pass that lays out chips and CAMs,
// reroutes what needs it and draws wires and net labels. The circuit itself
// lives in the manager singletons (ChipManager, CAMManager, WireMeshManager,
// WireNodeManager).
//
// The Qt view (app/ui) is a thin widget over one sheet: it gives the sheet its
// QPainter target and window services at construction, forwards the scroll
// position (GetLayer().SetScrollOrigin) and size changes, asks its edit state
// (ViewState::ObjectAt) for the object under the mouse, and calls Paint for each frame, drawing chips
// and CAMs through the PaintHooks it installs. The sheet makes itself the
// active sheet of the wiring code (wires reach it for their layer, list and
// obstacles) and the CamView of its CAMs.
//
// Ownership: the sheet owns the wires in its list (a wire unlinks itself when
// deleted), the obstacle list and the probe records (with their live probes);
// the layer is owned.
// There is one circuit (the managers are process-wide): the sheet that is
// active shows it, and a sheet that is destroyed clears it, as the view does.
// Units: world (sheet) units unless a name says device (pixels, with the
// scroll origin applied).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cam/CamView.h"
#include "circuit/ChipManager.h"
#include "document/SheetProbes.h"
#include "foundation/GenericVariable.h"
#include "foundation/GrafUtil.h"
#include "foundation/HeadlessGrafTarget.h"
#include "wiring/WireSheet.h"

class CAMg;
class CompoundWire;
class MeshLabel;

// The simulation settings that the view block saves (the defaults of a new view).
struct SimulationSettings {
    double simulationStartTime = 0.0;
    double simulationEndTime = 0.0001;
    int showSimulationEquations = 0;
    int showSimulationPerfStats = 0;
    int doNotRunCompiledSimEq = 0;
    int realTimeOscopeDisplay = 1;
    int simDataSaveMode = 0;
};

// The results of the last run that the view keeps: its time step and the
// number of steps it completed.
struct SimulationResults {
    double timeStep = 0.0; // seconds
    long long completedSteps = 0;
};

// What the window draws of the sheet itself (chips, CAMs and meters have
// their own drawing code in the window layer; the live probes draw themselves
// in the same pass); the default draws nothing.
class PaintHooks {
public:
    virtual ~PaintHooks() = default;
    virtual void DrawChip(chip& c, GrafUtil& layer) {}
    virtual void DrawCam(CAMg& cam, GrafUtil& layer) {}
    virtual void DrawResourceMeter(chip& c, GrafUtil& layer) {}
    // A repaint request from the model (device pixels).
    virtual void Invalidate(const IRect& r, bool erase) {}
};

// What the sheet asks of the editor that works on it: the selection and the
// window of the edit states. The shell's selection (app/SelectionManager.h)
// provides it; without an editor nothing is selected and nothing is shown.
class SheetEditor {
public:
    virtual ~SheetEditor() = default;
    virtual bool IsSelected(const Drawable* object) const = 0;
    virtual void Select(Drawable* object) = 0;
    virtual void Deselect(Drawable* object) = 0;
    virtual void ClearSelection() = 0;
    virtual std::vector<Drawable*> GetSelectedObjects() const = 0;
    // Through the window of the edit states (nothing without one).
    virtual void UpdateWindow() = 0;
    virtual void PlaySoundFile(const std::string& path) = 0;
    virtual bool ChooseColour(KvColour& colour) = 0;
    // A CAM whose settings fit nowhere: it alone is selected and its settings
    // open again (with a window).
    virtual void ReopenCamSettings(CAMg& cam) = 0;
    // A CAM taken out of its chip: the user drags it on from its new place
    // (with a window in the default edit state).
    virtual void StartCamPlacement(CAMg& cam) = 0;
};

// The editor of the sheets: made when create asks for it, else only when it
// exists already; null without one.
using SheetEditorProvider = SheetEditor* (*)(bool create);
void SetSheetEditorProvider(SheetEditorProvider provider);
SheetEditor* GetSheetEditor(bool create);

class SchematicSheet : public WireSheet, public CamView, public ChipObserver {
public:
    static constexpr const char* kFileFormatVersion = "2.5.1";
    static constexpr double kBaseScale = 10.0; // device pixels per sheet unit at zoom 1

    // A sheet drawing into the window's target (both may be null: headless).
    // The sheet becomes the active sheet.
    explicit SchematicSheet(GrafTarget* target = nullptr, GrafWindow* window = nullptr);
    ~SchematicSheet() override;
    SchematicSheet(const SchematicSheet&) = delete;
    SchematicSheet& operator=(const SchematicSheet&) = delete;

    // Makes this the sheet that wires, nets, new CAMs and new IO cells reach.
    void MakeActive();
    static SchematicSheet* GetActiveSheet();

    // ---- WireSheet ---------------------------------------------------------------
    GrafUtil& GetLayer() override { return m_layer; }
    const std::vector<CompoundWire*>& GetWires() const override { return m_wires; }
    void AppendWire(CompoundWire* w) override;
    bool UnlinkWire(CompoundWire* w) override;
    const AvoidanceList* GetAvoidanceObjects() const override { return &m_avoidanceObjects; }
    // CAM bounds, the four bands of each chip, then every wire's squares at the head.
    void BuildObjectRectList() override;
    // The same with the CAMs' and chips' part given (FixedObjectRects).
    void BuildObjectRectList(const AvoidanceList& fixed);
    AvoidanceList FixedObjectRects();
    // Reroutes the wires whose route is no longer valid (with an object: only
    // the wires that end on it), rebuilding the obstacles after each.
    void RerouteWires(Drawable* only) override;
    void RemoveWireAndTidy(CompoundWire* w) override;
    bool IsSelected(const Drawable* object) const override;
    void Select(Drawable* object) override;
    std::vector<Drawable*> GetSelectedObjects() const override;
    KvColour GetSelectionColour() const override { return m_selectionColour; }
    // The colour of selected wires and labels (the window gives the display
    // page's selected item colour).
    void SetSelectionColour(KvColour colour) { m_selectionColour = colour; }
    // Through the view of the selection (none headless without one).
    void UpdateWindow() override;
    void PlaySoundFile(const std::string& path) override;
    bool ChooseColour(KvColour& colour) override;
    // The design-rule marks of a wire and its tooltip lines (DesignMarks).
    bool MarksWire(const CompoundWire& w, int& penStyle) const override;
    std::string GetWireIssueText(const CompoundWire& w) const override;
    void InvalidateDeviceRect(const IRect& r, bool erase) override;
    void InvalidatePolygon(const std::array<IPoint, 4>& corners) override;
    void InvalidateSheetRect(const DRect& area) override;
    void SetModified() override;
    // Tells the oscilloscope (SetTracesStaleCallback), whose flag it is.
    void SetTracesStale() override {
        if (m_onTracesStale)
            m_onTracesStale();
    }
    const WirePreferences& GetWirePreferences() const override { return m_wirePreferences; }
    double ChipTypeTextHeight(const chip& c) override;
    double ChipNameLabelHeight(const chip& c) override;

    // ---- CamView -----------------------------------------------------------------
    std::string GetProgramVersion() const override;
    double GetZoom() const override { return m_layer.GetZoom(); }
    DPoint DeviceToWorld(const DPoint& device, bool withScrollOrigin) const override;
    DPoint WorldToDevice(const DPoint& world, bool withScrollOrigin) const override;
    DPoint SnapToPixel(const DPoint& world) const override { return m_layer.SnapToPixel(world); }
    double GetFileCoordinateScale() const override { return m_layer.GetFileCoordinateScale(); }
    chip* GetActiveChip() const override;
    chip* GetChipForDialogEquations() const override;
    // A CAM made its contacts anew (under their old ids): every wire attaches
    // to its end contacts again and is rerouted at the next paint.
    void OnContactsRebuilt() override;
    // While held (the CAMs of a circuit read setting themselves up one after the other),
    // the wires attach to their end contacts once, when the hold ends, instead of after
    // each CAM's contacts: a contact still takes the first wire of the list that ends on it.
    void HoldWireAttachment(bool hold);
    // The entry of the chip's power table (its device resource file).
    bool GetChipGbw(const chip& c, const std::string& key, double& gbwMHz) const override;
    // After a CAM's settings command (document/CamSettingsClose.cpp): the wires and
    // probes that its new contacts broke go, its chip recounts; settings kept
    // that do not fit the chip take the CAM out of it to a free place on the
    // sheet, where the user drags it on (no place: the user is told and the
    // settings open again).
    void OnCamSettingsClosed(CAMg& cam, int result) override;
    std::string GetIssueText(const Drawable& object) const override;
    // The developer switch of the CAMs' information texts (Ctrl+Alt+F12).
    bool IsDiagnosticSwitchOn() const override { return m_diagnosticSwitch; }
    void ToggleDiagnosticSwitch() { m_diagnosticSwitch = !m_diagnosticSwitch; }
    // The equation-display switch (Ctrl+Alt+F10): every dialog-equation
    // program is shown before it runs.
    bool IsEquationDisplayOn() const override { return m_equationDisplay; }
    void ToggleEquationDisplay() { m_equationDisplay = !m_equationDisplay; }
    // The developer switch of the CAM context menu (Ctrl+Alt+F11).
    bool IsCamMenuSwitchOn() const { return m_camMenuSwitch; }
    void ToggleCamMenuSwitch() { m_camMenuSwitch = !m_camMenuSwitch; }
    // The rich text shown when a CAM that leaves its chip finds no free place.
    static std::string NoPlaceForCamMessage(const std::string& chipName,
                                            const std::string& camName);

    // ---- ChipObserver ------------------------------------------------------------
    // A removed chip takes the CAMs placed on it; broken wires go afterwards.
    void OnChipRemoved(chip& c) override;

    // ---- the circuit ---------------------------------------------------------------
    // Deletes every chip, wire node, CAM, wire, obstacle and probe record and
    // frees the channel slots.
    void ClearCircuit();
    // A fresh circuit: ClearCircuit, the object registry reset, the nets
    // emptied, the simulation settings and file versions of a new view.
    void ResetForNewCircuit();
    // The clock and option defaults of new chips (the Preferences chip page).
    void SetChipDefaults(const ChipDefaults& d) { m_chipDefaults = d; }
    // Creates a chip of the part number at (x, y), makes it the only active
    // chip and lays it out. Throws KvError when the chip cannot be made.
    chip* NewChipAt(int chipType, double x, double y);
    // NewChipAt off the sheet, then placed at the first free position (the
    // chip is removed again when placement fails, and the error passes on).
    chip* CreateChip(int chipType);
    // The chip whose active flag is set, else the first chip (made active
    // when asked); null without chips.
    chip* GetActiveChip(bool makeActive);

    // ---- hit tests (device pixels) --------------------------------------------------
    // The sheet's layers that the edit states' one hit test asks in its order
    // (ViewState::ObjectAt: meter, probes, wire, label, contact, CAM, chip).
    // The wire: the last one in the list that is hit.
    CompoundWire* WireAt(int x, int y);
    Contact* CamContactAt(int x, int y);
    CAMg* CamAt(int x, int y);

    // ---- zoom ------------------------------------------------------------------------
    // The zoom steps 1/3, 1/2, 1 and 2.
    void ZoomIn();
    void ZoomOut();
    static double NextZoomIn(double zoom);
    static double NextZoomOut(double zoom);

    // ---- paint pass ------------------------------------------------------------------
    // Lays out every CAM symbol and contact and every chip outline on the layer.
    void LayOut();
    // The paint pass on the layer's current target: layout, chips, CAMs, the
    // wires (rerouted when m_rerouteOnDraw asks), the net labels, probes and
    // meters; then m_rerouteOnDraw and m_objects are cleared.
    void Paint();
    // Draws only the objects that pick accepts, in the order of the paint
    // pass (chips, CAMs and IO cells, wires with their nets' labels, probes,
    // the chips' meters), without rerouting: the picture of a selection.
    void PaintObjects(const std::function<bool(const Drawable*)>& pick);
    // Displays every wire, rerouting it when reroute is set and m_objects is
    // empty or holds the wire's owner; then the net labels.
    void RedisplayWires(bool reroute);
    void SetPaintHooks(PaintHooks* hooks) { m_hooks = hooks; }

    // ---- scope channels --------------------------------------------------------------
    // Takes the first free channel (1..4); 0 when none is free.
    int TakeScopeChannel();
    // Takes that channel when it is free (a loaded probe keeps its channel).
    bool TakeScopeChannelAt(int channel);
    bool FreeScopeChannel(int channel);
    bool IsScopeChannelFree(int channel) const;
    void ResetScopeChannels() { m_scopeChannels = {-1, -1, -1, -1, -1}; }

    // ---- view state kept in the circuit file ---------------------------------------
    SimulationSettings& Simulation() { return m_simulation; }
    const SimulationSettings& Simulation() const { return m_simulation; }
    // The probes of the circuit, one record each (SheetProbes.h).
    ProbeRecordList& GeneratorProbes() { return m_generatorProbes; }
    ProbeRecordList& ScopeProbes() { return m_scopeProbes; }
    const ProbeRecordList& GeneratorProbes() const { return m_generatorProbes; }
    const ProbeRecordList& ScopeProbes() const { return m_scopeProbes; }
    // The live probes of the simulator (SheetProbes.h); null: the records are
    // kept as read.
    SheetProbes* GetLiveProbes() const { return m_liveProbes.get(); }
    int GetGeneratorProbeCount() const;
    int GetScopeProbeCount() const;
    // What a run of the simulator left for the oscilloscope's refresh and export.
    SimulationResults& SimulationResult() { return m_simulationResults; }
    const std::string& GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(const std::string& v) { m_fileVersion = v; }
    const std::string& GetVersionDigest() const { return m_versionDigest; }
    void SetVersionDigest(const std::string& d) { m_versionDigest = d; }
    bool IsViewCorrupted() const { return m_viewCorrupted; }
    void SetViewCorrupted(bool c) { m_viewCorrupted = c; }
    const std::string& GetFileFormatVersion() const { return m_fileFormatVersion; }
    // The probe records read by a load name objects by their stored ids: at the
    // end of the load's id translation those no live probe views are mapped to
    // the new ids (a live probe maps its own).
    void MapProbeIdsAtTranslationEnd() { m_mapProbeIds = true; }
    // Notices collected by a load or a move (shown by the window, then cleared).
    std::string& NoticeText() { return m_noticeText; }

    // ---- document state --------------------------------------------------------------
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    // Told whenever the model marks the document modified.
    void SetModifiedCallback(std::function<void()> callback) { m_onModified = std::move(callback); }
    // Told whenever the model marks the traces stale: the oscilloscope keeps the
    // one flag (the simulator installs it with the live probes).
    void SetTracesStaleCallback(std::function<void()> callback) {
        m_onTracesStale = std::move(callback);
    }
    WirePreferences& WirePrefs() { return m_wirePreferences; }
    // The display preferences' chip-outline option: 1 draws the chips' bands
    // 2 pixels thick (and so their obstacles), otherwise a fifteenth of the
    // chip's device width.
    void SetChipOutlineOption(int option) { m_chipOutlineOption = option; }
    int GetChipOutlineOption() const { return m_chipOutlineOption; }
    // Paint requests to reroute all wires (empty m_objects) or the wires of
    // some owners.
    bool m_rerouteOnDraw = true;
    std::vector<Drawable*> m_objects;

    // The selection is the editor's (SheetEditor); the sheet passes the
    // wiring code's questions on to it.
    void ClearSelection();
    void Deselect(const Drawable* object);

private:
    void TakeCamOutOfChip(CAMg& cam);
    bool m_diagnosticSwitch = false;
    bool m_equationDisplay = false;
    bool m_camMenuSwitch = false;
    void ApplyNewViewDefaults();
    void MapProbeIds();

    HeadlessGrafTarget m_headless;
    GrafUtil m_layer;
    std::vector<CompoundWire*> m_wires;
    AvoidanceList m_avoidanceObjects;
    ProbeRecordList m_generatorProbes;
    ProbeRecordList m_scopeProbes;
    std::unique_ptr<SheetProbes> m_liveProbes;
    SimulationResults m_simulationResults;
    std::array<int, 5> m_scopeChannels{-1, -1, -1, -1, -1}; // index 1..4
    SimulationSettings m_simulation;
    std::string m_fileVersion;
    std::string m_versionDigest;
    bool m_viewCorrupted = false;
    std::string m_fileFormatVersion = kFileFormatVersion;
    std::string m_noticeText;
    bool m_modified = false;
    bool m_clearing = false;
    bool m_holdAttachment = false;
    bool m_attachmentPending = false;
    bool m_mapProbeIds = false;
    int m_chipOutlineOption = 0;
    std::function<void()> m_onModified;
    std::function<void()> m_onTracesStale;
    WirePreferences m_wirePreferences;
    ChipDefaults m_chipDefaults;
    KvColour m_selectionColour = 0x0000FF;
    PaintHooks* m_hooks = nullptr;
};
