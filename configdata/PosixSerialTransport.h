// PosixSerialTransport: SerialTransport over a /dev/tty* device with termios.
// Port names go through SerialPortDevicePath first: anything that is not a tty
// device directly under the device root is refused and never opened.
#pragma once

#include <termios.h>

#include "configdata/SerialPorts.h"
#include "configdata/SerialTransport.h"

class PosixSerialTransport : public SerialTransport {
public:
    struct Options {
        // Tests only: a pseudo-terminal has no modem lines, so TIOCMGET fails
        // on it and the wait for CTS would never end. With this set, a port
        // whose modem lines cannot be read counts as ready; a real port
        // (whose lines can be read) is never affected.
        bool readyWithoutModemLines = false;
    };

    explicit PosixSerialTransport(PortRoots roots = {});
    PosixSerialTransport(PortRoots roots, Options options);
    // Tests only (see Options).
    void SetOptions(const Options& o) { options = o; }
    ~PosixSerialTransport() override;
    PosixSerialTransport(const PosixSerialTransport&) = delete;
    PosixSerialTransport& operator=(const PosixSerialTransport&) = delete;

    int Probe(const std::string& portName) override;
    OpenResult Open(const std::string& portName, int baud) override;
    void Close() override;
    bool IsOpen() const override { return fd >= 0; }
    bool LineReady() override;
    void SetDtr(bool on) override;
    void DiscardInput() override;
    long Write(const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    long Read(std::uint8_t* buffer, std::size_t size, int timeoutMs) override;
    void Sleep(int ms) override;
    std::string LastErrorText() const override { return lastError; }

private:
    PortRoots roots;
    Options options;
    int fd = -1;
    termios saved{};
    bool haveSaved = false;
    std::string lastError;
};
