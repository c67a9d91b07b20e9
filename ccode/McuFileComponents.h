// The components of a module: the resources of one CAM instance that its C
// functions name with "Component::" (capacitors, comparators, switches) or its
// IO cell ("IOCell"), located in the routed chip's configuration memory, and
// the C table of each component type per module.
//
// Structure types (T = output name of "apiCapacitor" etc., B of "Byte"):
//   capacitor   { B bank; B byteNum; }
//   comparator  { B bank; B byteNum; short currentValue; }  (long for 24 bits)
//   switch      { B bank; B byteNum; short switchData; void (*SwapChannels)(short*); }
//   IO cell     { B value1; B baseAddress; B value2; }
// Rows (S = "," when a row follows, else a blank) and tables: see the Write
// and GetDataRow operations; a table is
//   header:  "extern " [const] T padded to 15, " ", N "[" n "];"
//   source:  "/* Component data table for the apiT's of <instance>. */"
//            [const] T " " N "[" n "] = " "{" rows "};" (empty line)
// (capacitor tables are const).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ccode/McuCircuitAccess.h"

class McuFileChip;
class McuNameChecker;
class McuFileModule;

class McuFileComponent {
public:
    McuFileComponent(const std::string& name, int index) : m_name(name), m_index(index) {}
    virtual ~McuFileComponent() = default;
    // The structure definition with the generation's names.
    virtual std::string GetTypeDefinition(const McuNameChecker& names) const = 0;
    virtual std::string GetDataRow(bool another) const = 0;
    // The width the structure definition stands for (comparators: 16 or 24).
    virtual int GetDefinitionWidth() const { return 0; }
    const std::string& GetName() const { return m_name; }
    int GetIndex() const { return m_index; }

protected:
    std::string m_name;
    int m_index;
};

class McuFileCapacitor : public McuFileComponent {
public:
    McuFileCapacitor(const std::string& name, int index, const McuResourceLocation& r);
    std::string GetTypeDefinition(const McuNameChecker& names) const override {
        return TypeDefinition(names);
    }
    static std::string TypeDefinition(const McuNameChecker& names);
    std::string GetDataRow(bool another) const override;

private:
    std::uint8_t m_byteNum, m_bank;
};

class McuFileComparator : public McuFileComponent {
public:
    McuFileComparator(const std::string& name, int index, const McuResourceLocation& r,
                      const McuFileChip& chip);
    std::string GetTypeDefinition(const McuNameChecker& names) const override {
        return TypeDefinition(names, m_valueBytes);
    }
    // The structure with a 16-bit (2 value bytes) or a 24-bit (3) current value.
    static std::string TypeDefinition(const McuNameChecker& names, int valueBytes);
    std::string GetDataRow(bool another) const override;
    int GetDefinitionWidth() const override { return m_valueBytes * 8; }
    // The value the configuration image holds (2 bytes: sign-extended).
    long GetValue() const;

private:
    std::uint8_t m_byteNum, m_bank;
    int m_valueBytes;
    const McuFileChip& m_chip;
};

class McuFileSwitch : public McuFileComponent {
public:
    McuFileSwitch(const std::string& name, int index, const McuResourceLocation& r,
                  const McuFileChip& chip);
    std::string GetTypeDefinition(const McuNameChecker& names) const override {
        return TypeDefinition(names);
    }
    static std::string TypeDefinition(const McuNameChecker& names);
    std::string GetDataRow(bool another) const override;
    std::uint16_t GetSwitchData() const;
    const std::string& GetSwapFunctionName() const { return m_swapFunction; }

private:
    std::uint8_t m_byteNum, m_bank;
    int m_switchKind; // 0 upper, 1 lower, 2 feedback
    std::string m_phase;
    std::string m_swapFunction;
    const McuFileChip& m_chip;
};

class McuFileIOCell : public McuFileComponent {
public:
    McuFileIOCell(const std::string& name, int index, const McuFileChip& chip,
                  const std::string& instanceName);
    std::string GetTypeDefinition(const McuNameChecker& names) const override {
        return TypeDefinition(names);
    }
    static std::string TypeDefinition(const McuNameChecker& names);
    std::string GetDataRow(bool another) const override;

private:
    std::uint8_t m_baseAddress = 0, m_value1 = 0, m_value2 = 0;
};

class McuFileComponentSet {
public:
    McuFileComponentSet(McuFileModule& module, int type, const std::string& tableName);
    virtual ~McuFileComponentSet() = default;
    // Takes the component; one with the index of a present one is dropped.
    void Add(std::unique_ptr<McuFileComponent> component);
    int GetType() const { return m_type; }
    const std::string& GetTableName() const { return m_tableName; }
    const std::vector<std::unique_ptr<McuFileComponent>>& GetComponents() const {
        return m_components;
    }
    void Write(std::string& header, std::string& source) const;

private:
    std::vector<std::unique_ptr<McuFileComponent>> m_components; // by index
    McuFileModule& m_module;
    int m_type;
    std::string m_tableName;
};
