// CamView: what a CAM asks of the schematic view that owns it.
//
// The model code of a CAM never includes the application shell: the view
// installs an object of this interface into each CAM it makes, and tests use
// the default one. Every operation has a neutral default, so a CAM without a
// view (a library index, a test) still reads, writes and answers queries.
#pragma once

#include <string>

#include "foundation/Geometry.h"

class CAMg;
class Drawable;
class chip;

class CamView {
public:
    virtual ~CamView() = default;

    // The running program's version, three numbers separated by dots. The
    // default is the version of this build of the suite.
    virtual std::string GetProgramVersion() const;

    // Drawing-layer conversions between device pixels and sheet units; the
    // defaults treat one pixel as one sheet unit.
    virtual double GetZoom() const { return 1.0; }
    virtual DPoint DeviceToWorld(const DPoint& device, bool withScrollOrigin) const {
        return device;
    }
    virtual DPoint WorldToDevice(const DPoint& world, bool withScrollOrigin) const { return world; }
    virtual DPoint SnapToPixel(const DPoint& world) const { return world; }
    // The factor by which the coordinates of the circuit being read are
    // multiplied (1.0 for current files).
    virtual double GetFileCoordinateScale() const { return 1.0; }
    // Repaints that area of the sheet (sheet units).
    virtual void InvalidateSheetRect(const DRect& area) {}

    // The chip the view treats as active (used when a CAM has no owner chip).
    virtual chip* GetActiveChip() const { return nullptr; }

    // Dialog equations. The chip a CAM outside any chip takes its chip data
    // from: the chip under the mouse cursor, else the first chip of the design.
    virtual chip* GetChipForDialogEquations() const { return nullptr; }
    // The gain-bandwidth (MHz) that the chip's power data holds under the key
    // ("gbw_00", "gbw_11"); false when it holds none.
    virtual bool GetChipGbw(const chip& c, const std::string& key, double& gbwMHz) const {
        return false;
    }
    // The equation-display switch (Ctrl+Alt+F10): show every program text
    // before it runs.
    virtual bool IsEquationDisplayOn() const { return false; }
    // Shows a long text (a program, an error report) modally and returns when
    // the user closed it; ownedByView: the window belongs to the view.
    virtual void DisplayText(const std::string& text, bool ownedByView) {}

    // Contacts: the simulated values stored for a contact id move to another
    // id (a pin's contact was made anew under a stored id); the CAM's contacts
    // were made anew (the view's wires follow their end contacts, the design
    // rules re-bind their object ids).
    virtual void RekeySimulationSamples(int oldId, int newId) {}
    virtual void OnContactsRebuilt() {}

    // The parameter dialog of a CAM closed with that result (1 OK, 2 cancel,
    // 5 kept unfit): the document is marked modified and the oscilloscope
    // traces stale unless it was cancelled.
    virtual void OnCamDialogClosed(int result) {}

    // The CAM's own commands on the sheet. The CAM Settings command ended with
    // that result: the view tidies the wires and probes the new contacts
    // broke, recounts the chip's resources and repaints; for 5 (settings kept
    // that do not fit the chip) it also takes the CAM out of the chip to a free
    // place and lets the user drag it.
    virtual void OnCamSettingsClosed(CAMg& cam, int result) {}
    // The design-rule lines about the object for its information text ("" none).
    virtual std::string GetIssueText(const Drawable& object) const { return {}; }
    // The developer switch of the information texts (Ctrl+Alt+F12).
    virtual bool IsDiagnosticSwitchOn() const { return false; }
};
