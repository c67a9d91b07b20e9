#include "filtertool/link/FilterBuild.h"

#include "filtertool/CamLibraryNames.h"
#include "filtertool/link/FilterInstances.h"

#include <cmath>

namespace kfilter {

namespace {

Kd20Object ItemOf(const Kd20Object& collection, const char* interfaceName, const QVariant& key) {
    return collection.CallRef(interfaceName, "Item", {Variant(key)});
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

bool Contains(const Kd20Error& error, const std::string& part) {
    return error.Text().toStdString().find(part) != std::string::npos;
}

// Selects the choice of the option (both in the tool's terms).
void SelectChoice(const Kd20Object& cam, const std::string& camType, const std::string& option,
                  const std::string& choice) {
    const Kd20Object o = ItemOf(cam.Ref("ICam", "Options"), "ICamOptions", Q(option));
    const Kd20Object c = ItemOf(o.Ref("ICamOption", "Choices"), "ICamOptionChoices",
                                Q(LibraryChoiceName(camType, option, choice)));
    c.Set("ICamOptionChoice", "Selected", true);
}

// KD20's refusal of an option the CAM does not have.
bool IsMissingOption(const Kd20Error& error, const std::string& option) {
    return Contains(error, "No such option: " + option) ||
           Contains(error, "\"" + option + "\" is not currently a valid option");
}

// Name, options, clock and parameters of the section's CAM; the realised values and limits
// that KD20 computed go into the description.
void ConfigureSectionCam(const Kd20Object& icam, BiquadCAM& cam, const ClockData* clockData) {
    icam.Set("ICam", "Name", Q(cam.name));
    const std::string& type = cam.camType;
    const auto filt = cam.options.find("filt");
    if (type != "Hold" && filt != cam.options.end())
        SelectChoice(icam, type, "filt", filt->second);
    for (const auto& [option, choice] : cam.options) {
        if (option == "filt")
            continue;
        try {
            SelectChoice(icam, type, option, choice);
        } catch (const Kd20Error& e) {
            // The band pass CAM may have no input sampling phase.
            if (option == "isp" && cam.GetOption("filt") == "Band Pass" &&
                IsMissingOption(e, option))
                continue;
            throw;
        }
    }
    if (clockData)
        ItemOf(icam.Ref("ICam", "Clocks"), "ICamClocks", "A")
            .Set("ICamClock", "ChipClock", clockData->ChipClock);
    const Kd20Object parameters = icam.Ref("ICam", "Parameters");
    for (const auto& [p, v] : cam.requested)
        ItemOf(parameters, "ICamParameters", Q(LibraryParameterName(type, p)))
            .Set("ICamParameter", "Value", v);
    for (const auto& [p, v] : cam.requested) {
        const Kd20Object parameter =
            ItemOf(parameters, "ICamParameters", Q(LibraryParameterName(type, p)));
        cam.realised[p] = parameter.Get("ICamParameter", "Realized").toDouble();
        cam.lowerLimit[p] = parameter.Get("ICamParameter", "LowerLimit").toDouble();
        cam.upperLimit[p] = parameter.Get("ICamParameter", "UpperLimit").toDouble();
    }
}

SectionCamCheck& CamCheck() {
    static SectionCamCheck check;
    return check;
}

// The top of the k-th CAM (from 0) of a chip's column of four, centred at a quarter of the
// chip's height each, the first at seven eighths.
double ColumnTop(double chipHeight, double k, double camHeight) {
    return chipHeight - (k + 0.5) * chipHeight * 0.25 - camHeight * 0.5;
}

} // namespace

void SetSectionCamCheck(SectionCamCheck check) {
    CamCheck() = std::move(check);
}

void SetChipClock(const Kd20Object& chip, const ClockData* clockData) {
    if (!clockData || !clockData->AutoClock)
        return;
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    const Kd20Object master = ItemOf(clocks, "IChipClocks", 10);
    const Kd20Object clock = ItemOf(clocks, "IChipClocks", clockData->ChipClock);
    const Kd20Object system = clock.Ref("IChipClock", "SystemClock");
    int systemDivider = 1, clockDivider = 1;
    const double masterHz = master.Get("IChipClock", "Frequency").toDouble() * 1000;
    const double systemHz =
        clockData->AutoSysClock ? -1.0 : system.Get("IChipClock", "Frequency").toDouble() * 1000;
    clockData->ChooseClockDividers(masterHz, systemHz, systemDivider, clockDivider);
    if (clockData->AutoSysClock)
        system.Set("IChipClock", "Divider", systemDivider);
    clock.Set("IChipClock", "Divider", clockDivider);
}

Kd20Object BuildSectionCam(BiquadCAM& cam) {
    BuildContext& b = BuildContext::Instance();
    if (!b.chipList)
        return {};
    const std::string oldChip = cam.chipGuid, oldCam = cam.camGuid;
    for (;;) {
        // The chip: the listed one being filled, else a new one of the first chip's type.
        std::string guid;
        Kd20Object chip;
        bool created = false;
        for (;;) {
            bool create = false;
            if (b.chipIndex < int(b.chipList->size())) {
                guid = (*b.chipList)[b.chipIndex];
                if (b.chipIndex == 0 && b.sectionsOnChip == 0)
                    b.chipType = -1;
            } else {
                guid.clear();
                create = true;
                b.sectionsOnChip = 0;
            }
            chip = FindOrCreateChip(guid, "Filter", b.chipType, create);
            if (chip.IsNull()) {
                b.RemoveChipAt(b.chipIndex); // a listed chip that is gone
                continue;
            }
            if (create) {
                b.AppendChip(guid);
                created = true;
            }
            break;
        }
        const int chipType = chip.Get("IChip", "ChipType").toInt();
        if (b.chipIndex == 0 && b.sectionsOnChip == 0)
            b.chipType = chipType;
        cam.chipGuid = guid;
        (*b.chipList)[b.chipIndex] = guid;
        if (b.sectionsOnChip == 0)
            SetChipClock(chip, b.clockData);

        const double chipWidth = chip.Get("IChip", "Width").toDouble();
        const double chipHeight = chip.Get("IChip", "Height").toDouble();
        const Kd20Object cams = chip.Ref("IChip", "Cams");
        const int k = cams.Get("ICams", "Count").toInt();
        const double left = (chipWidth - b.camWidth) * 0.5;
        const double top = ColumnTop(chipHeight, k, b.camHeight);
        Kd20Object icam;
        try {
            if (CamCheck())
                CamCheck()(chip, cam);
            icam = FindOrCreateCam(cams, cam.camGuid, cam.name, CamTypePath(chipType, cam.camType),
                                   left, top, true, true, b.sectionsOnChip == 0, true);
        } catch (const Kd20Error& e) {
            if (!Contains(e, "Not enough resources"))
                throw;
            cam.chipGuid = oldChip;
            cam.camGuid = oldCam;
            if (created) {
                // Not even an empty chip takes the section: no chip after chip.
                chip.Call("IChip", "Delete");
                b.RemoveChipAt(b.chipIndex);
                throw;
            }
            if (b.sectionsOnChip == 0) {
                b.RemoveChipAt(b.chipIndex); // the chip keeps its contents, the filter leaves it
            } else {
                ++b.chipIndex;
                b.sectionsOnChip = 0;
            }
            continue;
        }
        icam.Set("ICam", "Selected", true);
        // The section moved to another chip, or its CAM was made anew.
        if ((cam.chipGuid != oldChip || cam.camGuid != oldCam) && !oldCam.empty())
            DeleteRealisedCam(oldChip, oldCam);

        // A CAM placed where asked takes its real size into the column.
        const double width = icam.Get("ICam", "Width").toDouble();
        if (std::fabs(b.camWidth - width) > 0.1 &&
            std::fabs(left - icam.Get("ICam", "Left").toDouble()) < 0.1) {
            b.camWidth = width;
            icam.Set("ICam", "Left", (chipWidth - b.camWidth) * 0.5);
        }
        const double height = icam.Get("ICam", "Height").toDouble();
        if (std::fabs(b.camHeight - height) > 0.1 &&
            std::fabs(top - icam.Get("ICam", "Top").toDouble()) < 0.1) {
            b.camHeight = height;
            const int now = cams.Get("ICams", "Count").toInt();
            icam.Set("ICam", "Top", ColumnTop(chipHeight, now - 1, b.camHeight));
        }
        ConfigureSectionCam(icam, cam, b.clockData);
        icam.Set("ICam", "Selected", false);
        return icam;
    }
}

void BuildFilterInDesigner(CamPtrArray& chain) {
    BuildContext& b = BuildContext::Instance();
    if (!b.chipList)
        return;
    SelectBiquadCams(chain, false);
    b.chipIndex = 0;
    b.sectionsOnChip = 0;
    for (int j = 0; j < chain.GetSize(); ++j) {
        BuildSectionCam(chain.GetAt(j));
        if (j == 0)
            ReconnectFirstInput(chain.GetAt(0), b.inputPaths.at(b.chipIndex));
        else
            WireSections(chain.GetAt(j - 1), chain.GetAt(j));
        ++b.sectionsOnChip;
    }
    if (CamPtrArray* unused = chain.GetNoLongerUsed()) {
        DeleteCamsInDesigner(*unused);
        chain.DropNoLongerUsed();
    }
    if (chain.GetSize() > 0 && b.chipIndex < int(b.outputPaths.size()))
        ReconnectLastOutput(chain.GetAt(chain.GetSize() - 1), b.outputPaths[b.chipIndex]);
    for (int i = b.chipIndex; i < int(b.chipList->size());) {
        if (DeleteChipIfEmpty((*b.chipList)[i]))
            b.RemoveChipAt(i);
        else
            ++i;
    }
}

void BuildInstanceChain(FilterInstance& instance, CamPtrArray& chain) {
    // The build works on the instance's own chip list and clock settings, and leaves the
    // build's targets as the front end had set them.
    BuildContext& context = BuildContext::Instance();
    std::vector<std::string>* const shownChips = context.chipList;
    const ClockData* const shownClock = context.clockData;
    const auto restore = [&] {
        SetBuildChipList(shownChips);
        context.SetClockData(shownClock);
    };
    try {
        SetBuildChipList(&instance.chipGuids);
        context.SetClockData(&instance.clockData);
        BuildFilterInDesigner(chain);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace kfilter
