/*
 * Runs a serial line through termios on a non-blocking descriptor, with poll doing the waiting.
 * Open checks and locks the device, saves its settings and switches it to raw 8N1 with flow
 * control; Close puts the saved settings back. The other line operations work on the shared fd,
 * where -1 means closed. Write and Read leave the reason for a failure in lastError, while Open
 * reports only through its result.
 */
#include "configdata/PosixSerialTransport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// 0 marks a rate outside this table; Open turns it into SetupFailed.
speed_t BaudConstant(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

} // namespace

PosixSerialTransport::PosixSerialTransport(PortRoots r) : roots(std::move(r)) {}

PosixSerialTransport::PosixSerialTransport(PortRoots r, Options o)
    : roots(std::move(r)), options(o) {}

PosixSerialTransport::~PosixSerialTransport() { Close(); }

int PosixSerialTransport::Probe(const std::string& portName) {
    CheckPort(portName, roots);
    return LastPortError();
}

SerialTransport::OpenResult PosixSerialTransport::Open(const std::string& portName, int baud) {
    // An object holds one line at a time, so a line still open is restored and released first,
    // even if the new open then fails.
    Close();
    auto path = SerialPortDevicePath(portName, roots);
    if (!path)
        return OpenResult::Failed;
    // O_NONBLOCK keeps open from waiting for a carrier signal and stays set for later reads and
    // writes; O_NOCTTY keeps the line from becoming the controlling terminal.
    int f = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return OpenResult::Failed;
    // The tests run on the open descriptor, so they judge the very device that will be used. The
    // lock is the same one CheckPort tries, which makes a port held here show up there as in use.
    struct stat st {};
    if (::fstat(f, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(f) ||
        ::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return OpenResult::Failed;
    }
    ::ioctl(f, TIOCEXCL);
    // From here on the object owns the descriptor: a SetupFailed result leaves IsOpen true until
    // Close or the next Open.
    fd = f;
    haveSaved = ::tcgetattr(fd, &saved) == 0;
    speed_t speed = BaudConstant(baud);
    termios t = saved;
    if (!haveSaved || speed == 0)
        return OpenResult::SetupFailed;
    // Must come before the flag changes below, because cfmakeraw clears IXON, which is switched on
    // again afterwards.
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Eight data bits, no parity, one stop bit. CLOCAL ignores the carrier line, and CRTSCTS adds
    // hardware flow control to the XON/XOFF bytes set below.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
    t.c_iflag &= ~(INPCK | IXANY);
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    // With VMIN and VTIME both 0, read returns at once with whatever has arrived; the timeout is
    // left to poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return OpenResult::SetupFailed;
    // The line starts with DTR dropped and RTS raised; SetDtr changes DTR later.
    int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &dtr);
    ::ioctl(fd, TIOCMBIS, &rts);
    return OpenResult::Ok;
}

void PosixSerialTransport::Close() {
    if (fd < 0)
        return;
    // Without a successful tcgetattr at open, saved holds nothing that belongs to this line, so it
    // is not written back.
    if (haveSaved)
        ::tcsetattr(fd, TCSANOW, &saved);
    // The line may stay open elsewhere (another program, a pty's master side):
    // give up the exclusive use taken at open.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
    haveSaved = false;
}

bool PosixSerialTransport::LineReady() {
    if (fd < 0)
        return false;
    termios t{};
    int status = 0;
    if (::tcgetattr(fd, &t) != 0)
        return false;
    // errno is what tells a line without modem signals from other failures; only EINVAL and ENOTTY
    // can count as ready, and only with the option set.
    if (::ioctl(fd, TIOCMGET, &status) != 0)
        return options.readyWithoutModemLines && (errno == EINVAL || errno == ENOTTY);
    return (status & TIOCM_CTS) != 0;
}

void PosixSerialTransport::DiscardInput() {
    if (fd >= 0)
        ::tcflush(fd, TCIFLUSH);
}

void PosixSerialTransport::SetDtr(bool on) {
    if (fd < 0)
        return;
    int dtr = TIOCM_DTR;
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &dtr);
}

// Returns the bytes handed to the driver, which may be fewer than size. If 64 of 100 bytes went
// out before a timeout or an error, the result is 64; -1 means that an error came before the first
// byte. The timeout applies to each wait, not to the whole call.
long PosixSerialTransport::Write(const std::uint8_t* data, std::size_t size, int timeoutMs) {
    if (fd < 0) {
        lastError = std::strerror(EBADF);
        return -1;
    }
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            lastError = std::strerror(errno);
            return done ? long(done) : -1;
        }
        if (r == 0)
            break; // timed out: report what went out
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            lastError = std::strerror(errno);
            return done ? long(done) : -1;
        }
        done += std::size_t(n);
    }
    return long(done);
}

// Gives one chunk of up to size bytes, not a full buffer; 0 means nothing arrived and -1 means
// failure, so callers must collect longer replies themselves.
long PosixSerialTransport::Read(std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    if (fd < 0) {
        lastError = std::strerror(EBADF);
        return -1;
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            lastError = std::strerror(errno);
            return -1;
        }
        if (r == 0)
            return 0;
        ssize_t n = ::read(fd, buffer, size);
        // Readiness can vanish between poll and read; that counts as no data, even if the timeout
        // has not run out.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        // A line that was hung up (the cable pulled, the adapter unplugged)
        // reads as the end of a file: nothing will come any more.
        if (n == 0 && (p.revents & (POLLHUP | POLLERR))) {
            lastError = "The line was hung up.";
            return -1;
        }
        if (n < 0) {
            lastError = std::strerror(errno);
            return -1;
        }
        return long(n);
    }
}

void PosixSerialTransport::Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
