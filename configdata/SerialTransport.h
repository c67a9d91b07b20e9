// SerialTransport: the byte pipe under the board download protocol. The
// protocol (vtConfigurationIO) only opens, closes, writes, reads with a time-out,
// toggles DTR and asks whether the line is ready; PosixSerialTransport drives a
// /dev/tty* device with termios, the tests put a scripted board behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SerialTransport {
public:
    enum class OpenResult {
        Ok,          // open and set up
        Failed,      // the device could not be opened (nothing to report)
        SetupFailed, // opened, but the queues or line settings could not be applied
    };

    virtual ~SerialTransport() = default;

    // Tries the port without keeping it: 0 when it is there and free, else an
    // errno value (ENOENT not found, EBUSY in use, ...). A name that is not a
    // tty device under /dev gives ENOENT and is never opened.
    virtual int Probe(const std::string& portName) = 0;
    // Opens the port at the baud rate: 8 data bits, no parity, one stop bit,
    // CTS output flow control, XON/XOFF both ways, DTR low, RTS high.
    virtual OpenResult Open(const std::string& portName, int baud) = 0;
    // Restores the line settings found at open and closes; harmless when closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // True when CTS is asserted and no line error is pending (errors are cleared).
    virtual bool LineReady() = 0;
    virtual void SetDtr(bool on) = 0;
    // Discards input that has arrived and not been read (a late reply to an
    // earlier command must not be taken for the reply to the next one).
    virtual void DiscardInput() = 0;
    // Writes up to size bytes within timeoutMs; the number written, -1 on an error
    // (LastErrorText tells which).
    virtual long Write(const std::uint8_t* data, std::size_t size, int timeoutMs) = 0;
    // Reads up to size bytes, waiting at most timeoutMs for the first one (0: what
    // has arrived). The number read (0 when nothing came), -1 on an error.
    virtual long Read(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    // The protocol's fixed pauses go through here, so a test board need not wait.
    virtual void Sleep(int ms) = 0;
    // The system's text for the last failed write or read.
    virtual std::string LastErrorText() const = 0;
};
