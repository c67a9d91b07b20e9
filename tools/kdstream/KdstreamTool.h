// kdstream: the configuration-data driver (docs/kdstream.md). It loads a
// circuit file headless, routes its chips through chip::RouteChip and runs the
// same configuration commands as KD20's menus (ConfigurationCommands), with
// its arguments in place of the dialogs.
//
//   kdstream forms                              the ten forms: code, name, filter
//   kdstream write CIRCUIT.kd2 FORM OUT         every chip in load order into one file
//   kdstream write CIRCUIT.kd2 FORM --folder DIR  one file per chip ("<title> - <chip>.<ext>")
//            [--start HEX]                      start address of the record forms (0)
//   kdstream states FILE.khf ...                each KHF file read back as a state
//   kdstream download CIRCUIT.kd2 PORT          every chip to the board on the serial port
//   kdstream download CIRCUIT.kd2 --usb LINK [--usb-chip PART]   ... to a USB board
//            [--baud RATE] [--show]             (57600); --show prints the transmitted data
//   kdstream send-khf FILE.khf PORT [--baud RATE]   a KHF file's bytes as they stand
//   kdstream board PORT [--baud RATE]           the board's version and chips
//   kdstream ports                              serial ports, parallel ports, USB boards
//
// FORM is a code 0..9 or one of khf, khf-rev, s1, s1-rev, s2, s2-rev, bin,
// bin-rev, hex, c. The file options (dummy bytes, CRC, configuration type,
// compression) are those of section "WriteConfig" of KD20.ini, as the file
// dialog starts with them. Messages that KD20 shows in a box go to standard
// error. Exit status: 0 done, 1 a command failed (the message says why), 2 usage.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class SerialTransport;
class UsbTransport;

// What the driver talks to; empty members mean the real ports (termios,
// libusb). Tests give the board emulator's transport.
struct KdstreamPorts {
    std::function<std::unique_ptr<SerialTransport>()> serial;
    std::function<std::unique_ptr<UsbTransport>()> usb;
};

int RunKdstream(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const KdstreamPorts& ports = {});

// The format code of a FORM argument; -1 when it names none.
int ParseFormName(const std::string& name);
