/*
 * Connects the design checks to the rest of the program through three singletons: the chip
 * services' panel factory, the circuit-block registry and the design-mark slot. Drawing code that
 * asks the slot for a marker reaches a stateless adapter, which forwards the question to the
 * single DesignRuleIssues instance. Installing fills the three places, and uninstalling empties
 * the same three.
 */
#include "checks/CheckServices.h"

#include "checks/DesignRuleIssues.h"
#include "checks/DesignRulePersist.h"
#include "checks/ResourceMeter.h"
#include "circuit/chip.h"
#include "document/CircuitBlocks.h"
#include "document/DesignMarks.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"

namespace {

class IssueMarks : public DesignMarks {
public:
    bool DrawContactMarker(const Contact& contact, GrafUtil& layer, const DRect& rect,
                           IRect& deviceRect) override {
        return Issues().DrawContactMarker(contact, layer, rect, deviceRect);
    }
    bool GetCamMarker(const CAMg& cam, int& bitmap) override {
        return Issues().GetCamMarker(cam, bitmap);
    }
    bool NextChipMarker(const chip& c, int& bitmap, DPoint& position, int& index) override {
        return Issues().NextChipMarker(c, bitmap, position, index);
    }
    bool GetWireMarkStyle(const CompoundWire& wire, int& style) override {
        return Issues().GetWireMarkStyle(wire, style);
    }
    std::string GetIssueText(const Drawable& object) override {
        return Issues().GetIssueText(object);
    }

private:
    // Looked up on each call, so the adapter keeps no pointer and does not care when the issue
    // list is first created.
    static DesignRuleIssues& Issues() { return Singleton<DesignRuleIssues>::Instance(); }
};

} // namespace

void InstallDesignChecks() {
    Singleton<ChipServices>::Instance().createResourcePanel = [](chip& c) {
        auto meter = std::make_unique<ResourceMeter>();
        // The owner is set before the meter is handed over, so the caller receives a panel already
        // tied to its chip.
        meter->SetOwner(&c);
        return std::unique_ptr<ChipResourcePanel>(std::move(meter));
    };
    Singleton<CircuitBlocks>::Instance().Register(kw::BEGIN_DESIGNRULE_SAVE, MakeDesignRuleBlock());
    InstallDesignRuleTranslation();
    Singleton<DesignMarkSlot>::Instance().marks = std::make_unique<IssueMarks>();
}

void UninstallDesignChecks() {
    Singleton<ChipServices>::Instance().createResourcePanel = nullptr;
    // Must name the same keyword as the registration above, since the keyword is all that
    // identifies the block here.
    Singleton<CircuitBlocks>::Instance().Unregister(kw::BEGIN_DESIGNRULE_SAVE);
    Singleton<DesignMarkSlot>::Instance().marks.reset();
}
