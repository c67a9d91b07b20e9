// PosixSerialTransport: SerialTransport over a /dev/tty* device with termios.
// Port names go through SerialPortDevicePath first: anything that is not a tty
// device directly under the device root is refused and never opened.
#pragma once

#include <termios.h>

#include "configdata/SerialPorts.h"
#include "configdata/SerialTransport.h"

class PosixSerialTransport : public SerialTransport {
public:
    explicit PosixSerialTransport(PortRoots roots = {});
    ~PosixSerialTransport() override;
    PosixSerialTransport(const PosixSerialTransport&) = delete;
    PosixSerialTransport& operator=(const PosixSerialTransport&) = delete;

    int Probe(const std::string& portName) override;
    OpenResult Open(const std::string& portName, int baud) override;
    void Close() override;
    bool IsOpen() const override { return fd >= 0; }
    bool LineReady() override;
    void SetDtr(bool on) override;
    long Write(const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    long Read(std::uint8_t* buffer, std::size_t size, int timeoutMs) override;
    void Sleep(int ms) override;
    std::string LastErrorText() const override { return lastError; }

private:
    PortRoots roots;
    int fd = -1;
    termios saved{};
    bool haveSaved = false;
    std::string lastError;
};
