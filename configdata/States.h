// States of state-driven reconfiguration: named configurations of one chip
// position, each of which produces the chip's configuration memory image for
// each of its sub-states.
//
//   State          the interface (twelve virtual operations, in this order)
//   StateChip      the configuration of a chip placed on the sheet
//   StateKhfFile   a primary configuration read back from a KHF file
//
// States are owned by their list (the state manager) and deleted through
// State*. A StateChip keeps a pointer to its chip that it does not own; after
// RestoreFromText it has none and finds its chip again by name in
// CheckValidity. A StateKhfFile holds no image until CheckValidity has read its
// file.
//
// A state never dereferences a chip that has left the design: it keeps the
// chip's object id beside the pointer and uses the pointer only while
// ChipManager holds that chip under that id (LiveChip).
//
// Failures: CheckValidity reports an unusable state by its result and message;
// ProduceImage throws KvError (no chip, a chip that cannot be routed).
#pragma once

#include <string>
#include <vector>

#include "configdata/ConfigRamImage.h"

class chip;

class State {
public:
    virtual ~State() = default;
    // The name shown in lists and used in generated labels.
    virtual std::string GetName() const = 0;
    // "Chip", "KHF File" or "Parameters".
    virtual std::string GetTypeName() const = 0;
    // One line from which RestoreFromText rebuilds the state.
    virtual std::string GetPersistText() const = 0;
    virtual bool RestoreFromText(const std::string& text) = 0;
    // Appends the names of the sub-states in their order (default: one,
    // named like the state).
    virtual void AppendSubStateNames(std::vector<std::string>& names) const;
    // Whether a sub-state of that name exists (byte for byte).
    virtual bool HasSubState(const std::string& name) const;
    // The Address1 byte and the chip type (0..12) of the chip position.
    virtual int GetAddress1() const = 0;
    virtual int GetChipType() const = 0;
    // Refreshes the link to the state's source. False when the state is
    // unusable, with the reason in message; removeFlag, preset to true by the
    // caller, is left set when the state is to be removed.
    virtual bool CheckValidity(std::string& message, bool& removeFlag) = 0;
    // Negative, zero or positive; the order and equality of states (default:
    // the type names compared byte for byte).
    virtual int Compare(const State& other) const;
    // Writes the image of the named sub-state (the caller has zeroed it).
    virtual void ProduceImage(ConfigRamImage& image, const std::string& subState) = 0;
};

// strcmp of two texts as -1, 0 or 1.
int CompareBytes(const std::string& a, const std::string& b);

// The chip when ChipManager holds this very chip under the object id, else
// null (the pointer is not dereferenced unless it is held).
chip* LiveChip(chip* c, int objectId);
// Routes the chip and returns its configuration image; KvError with the
// router's message ("The chip <name> could not be routed." without one) when
// routing fails, or when the chip has no routed image.
ConfigRamImage RoutedImageOfChip(chip& c);

class StateChip : public State {
public:
    static constexpr const char* kTypeName = "Chip";
    static constexpr const char* kChipGone = "The chip no longer exists.";

    StateChip() = default;
    // Links the state to the chip and takes the chip's current name.
    void SetChip(chip* c);
    // The chip while the design still holds it, else null.
    chip* GetChip() const { return LiveChip(m_chip, m_chipId); }

    std::string GetName() const override { return m_name; }
    std::string GetTypeName() const override { return kTypeName; }
    // The chip's current name (the stored name while the state has no chip).
    std::string GetPersistText() const override;
    bool RestoreFromText(const std::string& text) override;
    int GetAddress1() const override;
    int GetChipType() const override;
    bool CheckValidity(std::string& message, bool& removeFlag) override;
    int Compare(const State& other) const override;
    // Routes the chip again and copies its image after the chip-level bits
    // (a file stream, no board chip type). KvError when the chip cannot be
    // routed or the state has no chip.
    void ProduceImage(ConfigRamImage& image, const std::string& subState) override;

private:
    chip* m_chip = nullptr;
    int m_chipId = 0;
    std::string m_name;
};

class StateKhfFile : public State {
public:
    static constexpr const char* kTypeName = "KHF File";

    StateKhfFile() = default;
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

    // The file name without its folder and its last four characters (".khf").
    std::string GetName() const override;
    std::string GetTypeName() const override { return kTypeName; }
    std::string GetPersistText() const override { return m_path; }
    bool RestoreFromText(const std::string& text) override;
    int GetAddress1() const override { return m_address1; }
    int GetChipType() const override { return m_chipType; }
    // Reads the file (ReadKhfFile); a failure gives its message and asks for
    // the state's removal.
    bool CheckValidity(std::string& message, bool& removeFlag) override;
    int Compare(const State& other) const override;
    void ProduceImage(ConfigRamImage& image, const std::string& subState) override;

    // Reads the file into the state: image, Address1, chip type; throws
    // KvError with the reader's message (configdata/KhfFile.h). Before the
    // read the state is emptied (zero image, Address1 0, chip type -1).
    void ReadKhfFile();
    const ConfigRamImage& GetImage() const { return m_image; }
    bool IsReversed() const { return m_reversed; }

private:
    ConfigRamImage m_image;
    int m_address1 = 0;
    int m_chipType = -1;
    bool m_reversed = false;
    std::string m_path;
};
