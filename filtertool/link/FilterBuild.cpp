#include "filtertool/link/FilterBuild.h"

#include "automation/client/ChipClockUse.h"

#include "filtertool/CamLibraryNames.h"
#include "filtertool/link/FilterInstances.h"
#include "foundation/RtfMessage.h"

#include <cmath>
#include <optional>
#include <algorithm>
#include <set>
#include <utility>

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

// What one build has made in KD20 and how it places and clocks the chip being filled.
struct SendRecord {
    std::set<std::string> chainTags; // the CAMs of the chain being built
    std::vector<std::pair<std::string, std::string>> madeCams; // chip tag, CAM tag
    std::vector<std::string> madeChips;
    std::optional<double> columnLeft; // the chain's column on the chip being filled
    std::optional<ClockData> chipClock; // the clock of the chain on that chip
    std::optional<int> firstChipClock;  // the one on the chain's first chip
};

SendRecord& Record() {
    static SendRecord record;
    return record;
}

std::string TagOf(const Kd20Object& object, const char* interfaceName) {
    const Kd20Object properties = object.Ref(interfaceName, "CustomProperties");
    if (!properties.Call("ICustomProperties", "Contains", {QString(kFilterGuidTag)}).toBool())
        return {};
    return properties.Call("ICustomProperties", "Item", {QString(kFilterGuidTag)})
        .toString()
        .toStdString();
}

// The CAMs of the chip that are no part of the chain being built.
std::vector<Kd20Object> OtherCams(const Kd20Object& chip) {
    std::vector<Kd20Object> others;
    for (const Kd20Object& cam : chip.Ref("IChip", "Cams").Items("ICams"))
        if (!Record().chainTags.count(TagOf(cam, "ICam")))
            others.push_back(cam);
    return others;
}

// Sheet units between the chain's column and the objects beside it.
constexpr double kColumnGap = 2.5;

// The left edge of a column for the chain on the chip: the centre when no other CAM or IO
// cell stands in the strip, else the free strip nearest to it (the centre when there is none;
// KD20 then puts each CAM at the free place nearest to where it was asked).
double FreeColumnLeft(const Kd20Object& chip, double chipWidth, double camWidth) {
    struct Span {
        double left, right;
    };
    std::vector<Span> taken;
    const auto add = [&](const Kd20Object& object, const char* interfaceName) {
        const double left = object.Get(interfaceName, "Left").toDouble();
        taken.push_back({left, left + object.Get(interfaceName, "Width").toDouble()});
    };
    for (const Kd20Object& cam : OtherCams(chip))
        add(cam, "ICam");
    for (const Kd20Object& cell : chip.Ref("IChip", "IOCells").Items("IIOCells"))
        add(cell, "IIOCell");
    const double centre = (chipWidth - camWidth) * 0.5;
    std::vector<double> candidates{centre};
    for (const Span& s : taken)
        candidates.insert(candidates.end(), {s.right + kColumnGap, s.left - kColumnGap - camWidth});
    std::optional<double> best;
    for (double left : candidates) {
        if (left < 0 || left + camWidth > chipWidth)
            continue;
        const bool free = std::all_of(taken.begin(), taken.end(), [&](const Span& s) {
            return left + camWidth + kColumnGap <= s.left || left >= s.right + kColumnGap;
        });
        if (free && (!best || std::fabs(left - centre) < std::fabs(*best - centre)))
            best = left;
    }
    return best.value_or(centre);
}

// The chip clocks (types) that the chip's other CAMs use.
std::set<int> ClocksInUse(const Kd20Object& chip) {
    return ChipClocksInUse(chip, [](const Kd20Object& cam) {
        return Record().chainTags.count(TagOf(cam, "ICam")) > 0;
    });
}

// Whether the clock data's dividers are the ones the chip's clock has now.
bool DividersStand(const Kd20Object& chip, const ClockData& data) {
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    const Kd20Object clock = ItemOf(clocks, "IChipClocks", data.ChipClock);
    const Kd20Object system = clock.Ref("IChipClock", "SystemClock");
    int systemDivider = 1, clockDivider = 1;
    const double masterHz =
        ItemOf(clocks, "IChipClocks", 10).Get("IChipClock", "Frequency").toDouble() * 1000;
    const double systemHz =
        data.AutoSysClock ? -1.0 : system.Get("IChipClock", "Frequency").toDouble() * 1000;
    data.ChooseClockDividers(masterHz, systemHz, systemDivider, clockDivider);
    return clock.Get("IChipClock", "Divider").toInt() == clockDivider &&
           (!data.AutoSysClock || system.Get("IChipClock", "Divider").toInt() == systemDivider);
}

// The clock of the chain on the chip. Dividers that other CAMs follow are not changed behind
// their back: with "Automatically adjust clocks" a chip clock in use by another CAM is kept
// and a free one taken (the system clock is kept as it is when another CAM
// follows it); when every clock is in use the user says whether to re-divide the asked one.
// (The IO cells all follow Clock 0 and are not counted.)
ClockData ClockForChip(const Kd20Object& chip, const ClockData& asked) {
    ClockData clock = asked;
    if (!clock.AutoClock)
        return clock;
    const std::set<int> used = ClocksInUse(chip);
    if (used.empty())
        return clock;
    // Every chip clock of the families follows the system clock the filter would re-divide.
    clock.AutoSysClock = false;
    if (!used.count(clock.ChipClock) || DividersStand(chip, clock))
        return clock;
    if (const int free = FreeChipClock(chip, used); free >= 0) {
        clock.ChipClock = free;
        return clock;
    }
    const std::string question = ClockInUseQuestion(
        chip.Get("IChip", "Name").toString().toStdString(), clock.ChipClock, "filter");
    if (ShowMessageBox(question, kChipClockInUseCaption, kMbYesNo | kMbIconQuestion) != kIdYes)
        clock.AutoClock = false; // the filter takes the clock as it is
    return clock;
}

// KD20's answers that a chip cannot take a CAM: no resources, or no free place on it.
bool IsChipFull(const Kd20Error& error) {
    return Contains(error, "Not enough resources") ||
           Contains(error, "No available space for CAM placement.");
}

// A CAM placed where asked whose real size moves it along its column; KD20 refuses the move
// as a drag there is refused (another object stands there, or no chip), and the CAM stays
// where it is.
void MoveInColumn(const Kd20Object& icam, const char* edge, double to) {
    try {
        icam.Set("ICam", edge, to);
    } catch (const Kd20Error& e) {
        if (!Contains(e, "The CAM cannot be placed there.") && !Contains(e, "Cannot place CAM '"))
            throw;
    }
}

// After a failed build: deletes the CAMs and chips that this build made (a failure of KD20
// meanwhile leaves the rest as it is) and forgets their tags.
void RemoveWhatTheBuildMade(CamPtrArray& chain) {
    BuildContext& b = BuildContext::Instance();
    SendRecord& record = Record();
    std::set<std::string> gone;
    for (const auto& [chipTag, camTag] : record.madeCams) {
        gone.insert(camTag);
        try {
            const Kd20Object cam =
                FindCamOnChipByFilterGuid(FindChipByFilterGuid(chipTag), camTag);
            if (!cam.IsNull())
                cam.Call("ICam", "Delete");
        } catch (const Kd20Error&) {
        }
    }
    for (int j = 0; j < chain.GetSize(); ++j)
        if (gone.count(chain.GetAt(j).camGuid) || chain.GetAt(j).camGuid.empty()) {
            chain.GetAt(j).camGuid.clear();
            chain.GetAt(j).chipGuid.clear(); // a section that has no CAM has no chip
        }
    for (const std::string& chipTag : record.madeChips) {
        try {
            DeleteChipIfEmpty(chipTag);
        } catch (const Kd20Error&) {
        }
        if (b.chipList)
            for (int i = 0; i < int(b.chipList->size()); ++i)
                if ((*b.chipList)[i] == chipTag) {
                    b.RemoveChipAt(i);
                    break;
                }
    }
    for (int j = 0; j < chain.GetSize(); ++j)
        for (const std::string& chipTag : record.madeChips)
            if (chain.GetAt(j).chipGuid == chipTag)
                chain.GetAt(j).chipGuid.clear();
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
                Record().madeChips.push_back(guid);
                created = true;
            }
            break;
        }
        const int chipType = chip.Get("IChip", "ChipType").toInt();
        if (b.chipIndex == 0 && b.sectionsOnChip == 0)
            b.chipType = chipType;
        cam.chipGuid = guid;
        (*b.chipList)[b.chipIndex] = guid;
        SendRecord& record = Record();
        if (b.sectionsOnChip == 0) {
            record.columnLeft.reset();
            record.chipClock.reset();
            if (b.clockData) {
                record.chipClock = ClockForChip(chip, *b.clockData);
                if (b.chipIndex == 0)
                    record.firstChipClock = record.chipClock->ChipClock;
            }
            SetChipClock(chip, record.chipClock ? &*record.chipClock : nullptr);
        }

        const double chipWidth = chip.Get("IChip", "Width").toDouble();
        const double chipHeight = chip.Get("IChip", "Height").toDouble();
        const Kd20Object cams = chip.Ref("IChip", "Cams");
        // The chain's own column, on the chip's free room: the first section on the chip
        // chooses it, each next one a quarter of the chip's height above the one before.
        if (!record.columnLeft)
            record.columnLeft = FreeColumnLeft(chip, chipWidth, b.camWidth);
        const double left = *record.columnLeft;
        const double top = ColumnTop(chipHeight, b.sectionsOnChip, b.camHeight);
        Kd20Object icam;
        try {
            if (CamCheck())
                CamCheck()(chip, cam);
            const std::string before = cam.camGuid;
            icam = FindOrCreateCam(cams, cam.camGuid, cam.name, CamTypePath(chipType, cam.camType),
                                   left, top, true, true, b.sectionsOnChip == 0, true);
            if (cam.camGuid != before) {
                record.madeCams.emplace_back(guid, cam.camGuid);
                record.chainTags.insert(cam.camGuid);
            }
        } catch (const Kd20Error& e) {
            if (!IsChipFull(e))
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

        // A CAM placed where asked takes its real size into the column: the column is chosen
        // again for the measured width.
        const double width = icam.Get("ICam", "Width").toDouble();
        if (std::fabs(b.camWidth - width) > 0.1 &&
            std::fabs(left - icam.Get("ICam", "Left").toDouble()) < 0.1) {
            b.camWidth = width;
            MoveInColumn(icam, "Left", FreeColumnLeft(chip, chipWidth, b.camWidth));
        }
        const double height = icam.Get("ICam", "Height").toDouble();
        if (std::fabs(b.camHeight - height) > 0.1 &&
            std::fabs(top - icam.Get("ICam", "Top").toDouble()) < 0.1) {
            b.camHeight = height;
            MoveInColumn(icam, "Top", ColumnTop(chipHeight, b.sectionsOnChip, b.camHeight));
        }
        record.columnLeft = icam.Get("ICam", "Left").toDouble();
        ConfigureSectionCam(icam, cam, Record().chipClock ? &*Record().chipClock : b.clockData);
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
    SendRecord& record = Record();
    record = SendRecord{};
    for (int j = 0; j < chain.GetSize(); ++j)
        if (!chain.GetAt(j).camGuid.empty())
            record.chainTags.insert(chain.GetAt(j).camGuid);
    try {
        for (int j = 0; j < chain.GetSize(); ++j) {
            BuildSectionCam(chain.GetAt(j));
            if (j == 0)
                ReconnectFirstInput(chain.GetAt(0), b.inputPaths.at(b.chipIndex));
            else
                WireSections(chain.GetAt(j - 1), chain.GetAt(j));
            ++b.sectionsOnChip;
        }
    } catch (...) {
        // A build that cannot be completed leaves no half-built chain behind.
        RemoveWhatTheBuildMade(chain);
        record = SendRecord{};
        throw;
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
        // The filter keeps the clock that it took on its first chip.
        if (const std::optional<int> taken = Record().firstChipClock)
            instance.clockData.ChipClock = *taken;
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace kfilter
