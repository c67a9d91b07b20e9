// Building a circuit through the model, as the editing commands do: a CAM read
// from its definition file and put on a chip, the contacts of CAMs and IO
// cells found by name, two contacts joined by a wire, a chip clock divided. The examples, the
// command-line driver and the tests build their circuits with it.
#pragma once

#include <map>
#include <string>

class CAMg;
class Contact;
class SchematicSheet;
class chip;

// Reads the .cam file into a new CAM at the sheet point (x, y) on the chip:
// registered, its parameters accepted as the dialog would (the chip's clocks
// taken, netlist chosen, placed in the chip's CABs, contacts made) and laid
// out on the sheet. Throws KvError with the reader's text when the file does
// not read, or when the chip cannot take the CAM.
CAMg* AddCamFromFile(SchematicSheet& sheet, chip& c, const std::string& path, double x, double y,
                     const std::string& instanceName = "");
// The parameters as a user enters them in the CAM's dialog (radio choices counted from 0,
// values as requested): the dialog equations run again, the CAM is placed again and its
// contacts made. Throws KvError when the chip cannot take the CAM with them.
void AcceptParameters(CAMg& cam, const std::map<std::string, double>& values,
                      const std::map<std::string, int>& choices = {});
// Divides chip clock `clock` (first family 0..3, second 0..5) by `divisor` as the chip settings
// do: every CAM of the chip, its IO cells too, takes the chip's clocks again and runs its dialog
// equations (RecomputeCamsOfChip).
void SetChipClockDivisor(chip& c, int clock, double divisor);
// Every CAM of the chip, its IO cells too, accepts the chip's present clocks as OK in its
// parameter dialog does (CAM_Dialog::RecordOldClockFrequencies): a circuit whose clocks were set
// up on purpose holds no "Chip Clocks Changed" issue.
void AcceptChipClocks(chip& c);
// The chip's IO cell of that instance name ("InputCell1", "IOCell3", ...), or null.
CAMg* FindIOCell(const chip& c, const std::string& instanceName);
// The CAM's contact of that pin name; throws KvError naming both when there is none.
Contact* PinOf(CAMg& cam, const std::string& pin);
// Joins the two contacts (WireMeshManager::ConnectContacts; throws KvError
// with the refusal).
void Connect(Contact* a, Contact* b);
// The net of the contact's wire gets the name (nothing when the contact has no wire).
void NameNet(Contact* contact, const std::string& name);
