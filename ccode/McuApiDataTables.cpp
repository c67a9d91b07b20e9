// The configuration data tables and the chip, CAM and component tables of the
// API files.
#include "ccode/McuApiFileMaker.h"

#include "ccode/McuApi.h"
#include "ccode/McuApiTextHelpers.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuCircuitAccess.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileComponents.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"

using mcutext::Binary8;
using mcutext::Hex2;
using mcutext::Pad;

// ---- Configuration data ----------------------------------------------------------

void McuApiFileMaker::WriteInvalid() {
    m_header += "/* If NULL has not yet been defined, do it now. */\n#ifndef NULL\n#define NULL "
                "0\n#endif\n\n";
    m_header += "/* Just a definition for ease of code reading. */\n";
    m_header += "#define " + N("apiInvalid") + "        0xFF\n\n";
}

void McuApiFileMaker::WriteSynchByte() {
    const std::string b = N("Byte"), s = N("apiSynchByte");
    Comment("/* This is the constant synchronizing header byte. */", true);
    m_header += "extern const " + b + " " + s + ";\n\n";
    m_source += CFormat("const %s %s = 0x%02X;  /* %s */\n\n", b.c_str(), s.c_str(), 0xD5,
                        Binary8(0xD5).c_str());
}

unsigned McuApiFileMaker::CrcTableEntry(unsigned i) {
    unsigned v = i * 256;
    for (int k = 0; k < 8; ++k)
        v = (v & 0x8000) ? (v << 1) ^ 0x1021 : v << 1;
    return v & 0xFFFF;
}

void McuApiFileMaker::WriteCrcTable() {
    if (m_generation.options.GetCrc16Mode() != kCrc16SpeedOptimized)
        return;
    const std::string t = N("apiCRCTable");
    Comment("/* This is the CRC calculation table. */", true);
    m_header += "extern const unsigned short " + t + "[256];\n\n";
    m_source += "const unsigned short " + t + "[256] = \n{\n   ";
    for (unsigned i = 0; i < 256; ++i)
        m_source += CFormat("0x%04X", CrcTableEntry(i)) + (i == 255       ? "\n"
                                                           : (i & 7) == 7 ? ",\n   "
                                                                          : ",  ");
    m_source += "};\n\n";
}

void McuApiFileMaker::WritePrimaryConfigData() {
    if (!EvaluateMcuCondition(m_generation, kPrimaryConfigEnabled))
        return;
    const std::string b = N("Byte"), i = N("apiPrimaryConfigInfo"), d = N("apiPrimaryConfigData"),
                      k = N("apiChipCount"), v = N("apiInvalid");
    Comment("/* This structure contains all the information about the primary configuration "
            "of a chip */",
            false);
    m_header += "typedef struct " + i + "\n{\n   const " + b + "* data;\n   short length;\n} " + i +
                ";\n\n";
    Comment("/* These hold the initial configuration streams for the chips. */", false);
    for (McuFileChip* c : m_chips) {
        if (!c->IsPrimaryOn())
            continue;
        const std::string p = c->GetPrimaryConfigName();
        m_source += "/* This is the initial full configuration stream for " +
                    c->GetChip().GetName() + ". */\n";
        m_header += "extern const " + b + " " + p + "[];\n";
        std::string stream = c->GetConfigData().GetCommentText();
        if (c->GetConfigData().GetStream().empty())
            stream = "   0x00 /* no configuration data */\n"; // an array cannot be empty
        m_source += "const " + b + " " + p + "[] = \n{\n" + stream + "};\n\n";
    }
    m_header += "\n";
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file to "
            "its primary configuration data. */",
            true);
    m_header += "extern const " + i + " " + d + "[" + k + "];\n\n";
    m_source += "const " + i + " " + d + "[" + k + "] =\n{\n";
    for (McuFileChip* c : m_chips) {
        const bool last = IsLastChip(c), on = c->IsPrimaryOn();
        const std::string data = on ? c->GetPrimaryConfigName() : "(" + b + "*) " + v;
        const std::string length = on ? std::to_string(c->GetConfigData().GetStream().size()) : v;
        m_source += "   /* " + c->GetChip().GetName() + " */\n   {\n";
        m_source += Pad("      " + data + ",", 35) + " /* data */\n";
        m_source += Pad("      " + length + (last ? "" : ","), 35) + " /* length */\n";
        m_source += last ? "   }\n" : "   },\n\n";
    }
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteReconfigInfoType() {
    const std::string b = N("Byte"), r = N("apiReconfigInfo"), f = N("ApiReconfigState");
    Comment("/* This structure contains all the information about the current state of an "
            "update stream. */",
            false);
    m_header += "typedef struct " + r + "\n{\n";
    m_header += "   " + b + "* data; /* Pointer to the configuration data. */\n";
    if (EvaluateMcuCondition(m_generation, kAutoGrowEnabled))
        m_header += "   short growBy;   /* Amount to allocate when memory is needed */\n";
    m_header += "   short length;   /* Length of the configuration data */\n";
    m_header += "   short capacity; /* Amount of memory allocated */\n";
    m_header += "   short lastUpdateIndex; /* Index of address1 of the last update. */\n";
    m_header += "   " + f + " flags; /* Internal state */\n";
    m_header += "} " + r + ";\n\n";
}

void McuApiFileMaker::WriteReconfigData() {
    const std::string r = N("apiReconfigInfo"), d = N("apiReconfigData"), k = N("apiChipCount"),
                      v = N("apiInvalid");
    const bool autoGrow = EvaluateMcuCondition(m_generation, kAutoGrowEnabled);
    Comment("/* There is one of these structures for each programmable chip. */", false);
    for (McuFileChip* c : m_chips) {
        if (!c->HasModules())
            continue;
        const std::string n = c->GetReconfigInfoName(), name = c->GetChip().GetName();
        const McuReconfigSettings s = m_generation.options.GetReconfigSettings(c->GetChip());
        m_header += Pad("extern " + r + " " + n + ";", 50) + " /* " + name + " */\n";
        m_source += "/* apiReconfigInfo for " + name + " */\n" + r + " " + n + " =\n{\n";
        auto row = [&](const std::string& value, const char* member) {
            m_source += Pad(value, 10) + " /* " + member + " */\n";
        };
        row("   NULL,", "data");
        if (autoGrow)
            row(CFormat("   %d,", s.dynamicGrow ? s.growSize : 0), "growBy");
        row("   0,", "length");
        row(CFormat("   %d,", s.initSize), "capacity");
        row("   0,", "lastUpdateIndex");
        row("   0", "flags");
        m_source += "};\n\n";
    }
    m_header += "\n";
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h fileto the "
            "apiReconfigInfo struct of that chip. */",
            true);
    m_header += "extern " + r + "* " + d + "[" + k + "];\n\n";
    m_source += r + "* " + d + "[" + k + "] =\n{\n";
    for (McuFileChip* c : m_chips) {
        std::string entry = c->HasModules() ? "&" + c->GetReconfigInfoName() : "(" + r + "*) " + v;
        if (!IsLastChip(c))
            entry += ",";
        m_source += "   " + Pad(entry, 30) + " /* " + c->GetChip().GetName() + " */\n";
    }
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteReconfigBuffers() {
    const std::string b = N("Byte"), u = N("apiReconfigBuffer"), k = N("apiChipCount"),
                      v = N("apiInvalid");
    Comment("/* There is one of these buffers for each programmable chip. */", true);
    for (McuFileChip* c : m_chips) {
        if (!c->HasModules())
            continue;
        const std::string m = c->GetReconfigBufferName(), name = c->GetChip().GetName();
        const int size = m_generation.options.GetReconfigSettings(c->GetChip()).initSize;
        m_header +=
            Pad("extern " + b + " " + m + CFormat("[%d];", size), 50) + " /* " + name + " */\n";
        m_source += Pad(b + " " + m + CFormat("[%d] = {0};", size), 50) + " /* " + name + " */\n";
    }
    m_header += "\n";
    m_source += "\n";
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file to the "
            "reconfiguration buffer of that chip. */",
            true);
    m_header += "extern " + b + "* " + u + "[" + k + "];\n\n";
    m_source += b + "* " + u + "[" + k + "] =\n{\n";
    for (McuFileChip* c : m_chips) {
        std::string entry = c->HasModules() ? c->GetReconfigBufferName() : "(" + b + "*) " + v;
        if (!IsLastChip(c))
            entry += ",";
        m_source += "   " + Pad(entry, 30) + " /* " + c->GetChip().GetName() + " */\n";
    }
    m_source += "};\n\n";
}

// ---- Chips and CAMs -------------------------------------------------------------------

void McuApiFileMaker::WriteChipIds() {
    Comment("/* Each chip is given a numeric ID to be used when calling C Code functions */",
            false);
    int index = 0;
    for (McuFileChip* c : m_chips)
        m_header += CFormat("#define %-*s %-10d/* \"%s\" */\n", 30, c->GetName().c_str(), index++,
                            c->GetChip().GetName().c_str());
    m_header += "\n";
    Comment("/* How many chips with programmable Chips there are. */", false);
    m_header += CFormat("#define %-*s %d\n\n", 30, N("apiChipCount").c_str(),
                        static_cast<int>(m_chips.Size()));
}

void McuApiFileMaker::WriteCamIds() {
    Comment("/* Each CAM that is controllable is given a numeric ID to be used when calling C "
            "Code functions. */",
            false);
    int index = 0;
    for (McuFileModule* m : m_model.GetModules())
        m_header += CFormat("#define %-*s %-10d/* \"%s\" */\n", 30, m->GetName().c_str(), index++,
                            m->GetInstanceName().c_str());
    m_header += "\n";
    Comment("/* How many programmable CAMs there are. */", false);
    m_header += CFormat("#define %-*s %d\n\n", 30, N("apiCAMCount").c_str(),
                        static_cast<int>(m_model.GetModules().Size()));
}

void McuApiFileMaker::WriteChipFromCam() {
    const std::string b = N("Byte"), x = N("apiChipFromCAM"), c = N("apiCAMCount");
    Comment("/* This array maps the numeric ID assigned to each CAM in the ApiCode.h file to the "
            "numeric ID of the chip which the CAM is in. */",
            true);
    m_header += "extern const " + b + " " + x + "[" + c + "];\n\n";
    m_source += "const " + b + " " + x + "[" + c + "] =\n{\n";
    for (McuFileModule* m : m_model.GetModules()) {
        const std::string id = m->GetChip().GetName() + (IsLastModule(m) ? "" : ",");
        m_source += CFormat("   %-*s /* \"%s\" in chip \"%s\" */\n", 20, id.c_str(),
                            m->GetName().c_str(), m->GetChip().GetChip().GetName().c_str());
    }
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteAddress1() {
    const std::string b = N("Byte"), a = N("apiAddress1"), k = N("apiChipCount");
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file to the "
            "chip's Address1. */",
            true);
    m_header += "extern const " + b + " " + a + "[" + k + "];\n\n";
    m_source += "const " + b + " " + a + "[" + k + "] =\n{\n";
    for (McuFileChip* c : m_chips) {
        const std::string value = Hex2(c->GetAddress()) + (IsLastChip(c) ? "" : ",");
        m_source += CFormat("   %-*s /* %s: %s */\n", 20, value.c_str(), c->GetName().c_str(),
                            Binary8(c->GetAddress()).c_str());
    }
    m_source += "};\n\n";
}

// ---- Components ---------------------------------------------------------------------

void McuApiFileMaker::WriteComponentIds() {
    for (McuFileType* t : m_model.GetTypes())
        m_header += t->WriteComponentIds();
    // A library call that works on a component type needs its structure even
    // when no component of that type was located (the router found none).
    auto& defs = m_generation.components;
    McuApi& api = m_generation.api;
    auto included = [&](const char* name) {
        const McuApiCall* call = api.FindCall(name).call;
        return call && call->IsIncluded();
    };
    if (!defs.Has(kCapacitor) && included("SetCapValue"))
        defs.Add(kCapacitor, McuFileCapacitor::TypeDefinition(m_generation.names));
    if (!defs.Has(kSwitch) && included("SetSwitchState"))
        defs.Add(kSwitch, McuFileSwitch::TypeDefinition(m_generation.names));
    if (!defs.Has(kComparator) && (included("SetComparator") || included("SetNimbComparator")))
        defs.Add(kComparator, McuFileComparator::TypeDefinition(
                                  m_generation.names, included("SetNimbComparator") ? 3 : 2));
    if (!defs.Has(kIOCell) && (included("SetIOFilterFrequency") || included("SetInputGain") ||
                               included("SetInputCellState") || included("SetOutputCellState")))
        defs.Add(kIOCell, McuFileIOCell::TypeDefinition(m_generation.names));
    m_header += defs.GetText();
}

void McuApiFileMaker::WriteComponentTables() {
    for (McuFileModule* m : m_model.GetModules()) {
        if (m->GetComponentSets().IsEmpty())
            continue;
        m_header += "/* Component tables for " + m->GetInstanceName() + " */\n";
        for (McuFileComponentSet* set : m->GetComponentSets())
            set->Write(m_header, m_source);
        m_header += "\n";
    }
}

void McuApiFileMaker::WriteComponentMaps() {
    const std::string v = N("apiInvalid");
    Comment("/* There is one of these tables for each programmable CAM.  Each table maps the ID "
            "of a component to its ComponentFinder. */",
            false);
    for (McuFileModule* m : m_model.GetModules()) {
        if (m->GetComponentSets().IsEmpty())
            continue;
        const std::string q = m->GetComponentsName();
        const auto& map = m->GetType()->GetComponentMap();
        const int n = static_cast<int>(map.size());
        m_header += "extern void* " + q + CFormat("[%d];\n", n);
        m_source += "/* Component map for " + m->GetInstanceName() + " */\n";
        m_source += "void* " + q + CFormat("[%d] = \n{\n", n);
        int row = 0;
        for (const auto& [name, id] : map) {
            std::string text = "   (void*) " + v;
            for (McuFileComponentSet* set : m->GetComponentSets()) {
                const auto& components = set->GetComponents();
                for (std::size_t i = 0; i < components.size(); ++i)
                    if (components[i]->GetName() == name) {
                        text = CFormat("   (void*) &%s[%d]", set->GetTableName().c_str(),
                                       static_cast<int>(i));
                        break;
                    }
            }
            if (++row < n)
                text += ",";
            m_source += CFormat("%-40s  /* %s */\n", text.c_str(), name.c_str());
        }
        m_source += "};\n\n";
    }
    m_header += "\n";
}

void McuApiFileMaker::WriteCamComponentData() {
    const std::string y = N("apiCAMComponentData"), c = N("apiCAMCount"), v = N("apiInvalid");
    Comment("/* This array maps the numeric ID assigned to each CAM in the ApiCode.h file to its "
            "component map */",
            true);
    m_header += "extern void** " + y + "[" + c + "];\n\n";
    m_source += "void** " + y + "[" + c + "] =\n{\n";
    for (McuFileModule* m : m_model.GetModules()) {
        std::string entry =
            m->GetComponentSets().IsEmpty() ? "(void**) " + v : m->GetComponentsName();
        entry += IsLastModule(m) ? " " : ",";
        m_source += CFormat("   %-*s /* %s */\n", 40, entry.c_str(), m->GetName().c_str());
    }
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteActiveIOMuxPad() {
    const std::string p = N("IOMuxPad"), z = N("apiActiveIOMuxPad"), k = N("apiChipCount");
    Comment("/*This array maps the numeric ID assigned to each chip in the ApiCode.h file to the "
            "chip's pad select byte value */",
            true);
    m_header += "extern const " + p + " " + z + "[" + k + "];\n\n";
    m_source += "const " + p + " " + z + "[" + k + "] =\n{\n";
    for (McuFileChip* c : m_chips)
        m_source += "   " + Hex2(c->GetImageByte(1, 19)) + (IsLastChip(c) ? "" : ",") + "\n";
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteCabFromCam() {
    const std::string b = N("Byte"), x = N("apiCabFromCAM"), c = N("apiCAMCount");
    Comment("/* This array maps the numeric ID assigned to each CAM in the ApiCode.h file to bank "
            "in which the CAM was placed. */",
            true);
    m_header += "extern const " + b + " " + x + "[" + c + "];\n\n";
    m_source += "const " + b + " " + x + "[" + c + "] =\n{\n";
    for (McuFileModule* m : m_model.GetModules()) {
        // A CAM without a placed CAB has no bank (-1), stored in the byte as 255.
        const int bank = GetCamLowerRamBank(m->GetCAM()) & 0xFF;
        m_source +=
            CFormat("   %d%s /* \"%s\" in chip \"%s\" */\n", bank, IsLastModule(m) ? " " : ",",
                    m->GetName().c_str(), m->GetChip().GetChip().GetName().c_str());
    }
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteCabClockSelect() {
    const std::string b = N("Byte"), w = N("apiCabClockSelect"), k = N("apiChipCount");
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file and CAB "
            "index to the clock select byte value */",
            true);
    m_header += "extern " + b + " " + w + "[" + k + "][4];\n\n";
    m_source += b + " " + w + "[" + k + "][4] =\n{\n";
    for (McuFileChip* c : m_chips) {
        const bool last = IsLastChip(c);
        m_source += "   {";
        for (int cab = 0; cab < 4; ++cab) {
            const int index = c->GetChip().Clocks().Constants().cabClockSelectByte + 64 * cab;
            m_source += Hex2(c->GetImageByte(0, index));
            m_source += cab < 3 ? ", " : last ? "" : ",";
        }
        m_source += std::string("}") + (last ? "" : ",") + "\n";
    }
    m_source += "};\n\n";
}
