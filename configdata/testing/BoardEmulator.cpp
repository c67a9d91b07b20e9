/*
 * Plays the part of a development board for tests, once behind a pseudo-terminal and once behind
 * UsbTransport. For the serial board a thread in Run reads the master side, feeds each byte to the
 * state machine in Feed, and FinishDownload decodes a completed download with ReadBoardStream and
 * fixes its status. Test code sets behaviour and collects results from other threads, so the
 * shared state is guarded by mutex and changes are announced through changed. FakeUsbBoard has no
 * thread; it records the packets it accepts, and Blocks turns them back into data bytes.
 */
#include "configdata/testing/BoardEmulator.h"

#include "foundation/TextHelpers.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr std::uint8_t STX = 0x02, ETX = 0x03;

bool IsDownloadLetter(char c) {
    return c == '0' || c == '1' || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
}

std::string Hex2(std::uint8_t b) {
    char t[4];
    std::snprintf(t, sizeof t, "%02X", b);
    return t;
}

} // namespace

// ---- Reading a stream -------------------------------------------------------------

std::uint16_t BoardCrc16(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        // The byte enters at the top and bits leave from the top, with polynomial 1021 and a start
        // value of 0. The single byte 01 is shifted up to 8000 and then gives 1021; an empty
        // vector gives 0.
        crc = static_cast<std::uint16_t>(crc ^ (b << 8));
        for (int k = 0; k < 8; ++k)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

ConfigRamImage BoardConfiguration::Image() const {
    ConfigRamImage image;
    for (const BoardBlock& b : blocks) {
        // Banks are 32 bytes long, so bank 2, byte 5 starts at 69. Data longer than the rest of
        // its bank runs on into the next one, a later block overwrites an earlier one, and bytes
        // beyond the image are dropped.
        int at = b.bank * 32 + b.byte;
        for (std::uint8_t v : b.data) {
            if (at >= 0 && at < ConfigRamImage::kSize)
                image.bytes[static_cast<std::size_t>(at)] = v;
            ++at;
        }
    }
    return image;
}

BoardReading ReadBoardStream(const std::vector<std::uint8_t>& bytes) {
    BoardReading r;
    // A failed check clears this flag but reading goes on, whereas a fault in the structure
    // returns at once, before wellFormed is set below.
    r.checksMatch = true;
    std::size_t i = 0;
    // Called before each group of reads, so that no index passes the end of the stream; it notes
    // the problem itself and the caller just returns.
    auto need = [&](std::size_t n, const char* what) {
        if (i + n <= bytes.size())
            return true;
        r.problem = std::string("the stream ends inside ") + what;
        return false;
    };
    while (i < bytes.size()) {
        // Zero bytes are skipped here, before, between and after configurations; inside a
        // configuration a zero is ordinary content.
        if (bytes[i] == 0) {
            ++i;
            continue;
        }
        if (bytes[i] != 0xD5) {
            r.problem = "byte " + Hex2(bytes[i]) + " at " + std::to_string(i) +
                        " is neither a dummy byte nor a synch byte";
            return r;
        }
        ++i;
        BoardConfiguration c;
        // Gathers what the next CRC covers. It starts with a 01 that does not come from the
        // stream, followed by the identification and header bytes.
        std::vector<std::uint8_t> checked{0x01};
        if (!need(1, "the header"))
            return r;
        // B7 is both the mark of a primary configuration and the first identification byte, so it
        // is only looked at here and then stored as the first of the four.
        if (bytes[i] == 0xB7) {
            if (!need(4, "the identification bytes"))
                return r;
            c.primary = true;
            for (int k = 0; k < 4; ++k)
                checked.push_back(c.jtag[k] = bytes[i++]);
        }
        if (!need(2, "the header"))
            return r;
        checked.push_back(c.address1 = bytes[i++]);
        checked.push_back(c.control = bytes[i++]);
        for (bool more = true; more;) {
            if (!need(3, "a block header"))
                return r;
            BoardBlock b;
            // The flag byte packs four things: bit 7 must be set, bit 6 says another block
            // follows, bit 5 chooses a CRC, and the low five bits are the start byte. E3 means
            // more blocks, CRC, byte 3.
            const std::uint8_t flag = bytes[i], bank = bytes[i + 1], count = bytes[i + 2];
            if (!(flag & 0x80)) {
                r.problem = "block flag " + Hex2(flag) + " at " + std::to_string(i);
                return r;
            }
            checked.insert(checked.end(), bytes.begin() + static_cast<long>(i),
                           bytes.begin() + static_cast<long>(i) + 3);
            i += 3;
            b.bank = bank;
            b.byte = flag & 0x1F;
            b.crc = (flag & 0x20) != 0;
            b.more = more = (flag & 0x40) != 0;
            // A count of zero stands for 256, which one byte cannot express otherwise.
            const std::size_t n = count == 0 ? 256 : count;
            if (!need(n, "a block's data"))
                return r;
            b.data.assign(bytes.begin() + static_cast<long>(i),
                          bytes.begin() + static_cast<long>(i + n));
            checked.insert(checked.end(), b.data.begin(), b.data.end());
            i += n;
            if (b.crc) {
                if (!need(2, "the CRC bytes"))
                    return r;
                // The stream carries the complement of the CRC, high byte first.
                const std::uint16_t want = static_cast<std::uint16_t>(~BoardCrc16(checked));
                if (bytes[i] != (want >> 8) || bytes[i + 1] != (want & 0xFF)) {
                    r.checksMatch = false;
                    r.problem = "CRC mismatch after the block of bank " + std::to_string(b.bank);
                }
                i += 2;
                // The next CRC covers only what follows this one. Blocks that end in a check byte
                // do not clear the list, so their header and data stay in it for a later CRC.
                checked.clear();
            } else {
                if (!need(1, "the check byte"))
                    return r;
                if (bytes[i] != 0x2A) {
                    r.checksMatch = false;
                    r.problem = "check byte " + Hex2(bytes[i]) + " instead of 2A";
                }
                ++i;
            }
            c.blocks.push_back(std::move(b));
        }
        r.configurations.push_back(std::move(c));
    }
    // Reached only when the whole stream was walked through; an empty stream or one of zeros alone
    // has no configuration and is not well formed.
    r.wellFormed = !r.configurations.empty();
    if (!r.wellFormed)
        r.problem = "no configuration";
    return r;
}

// ---- The serial board ----------------------------------------------------------------

BoardEmulator::BoardEmulator() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On failure no thread is started and master stays -1, the value the other methods test for.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        master = -1;
        return;
    }
    portName = ::ptsname(master);
    // The board keeps the port's own side open as well, because on Linux the master reports a
    // hang-up while nobody has the slave open. The raw settings stop the terminal from echoing the
    // board's answers back to it as input.
    slave = ::open(portName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
    }
    thread = std::thread([this] { Run(); });
}

BoardEmulator::~BoardEmulator() {
    // The thread must have ended before the descriptors are closed, since Run polls master without
    // the lock. After a hang-up Run has set both to -1, so they are not closed twice.
    stop = true;
    if (thread.joinable())
        thread.join();
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
}

void BoardEmulator::SetVersionText(const std::string& text) {
    std::lock_guard lock(mutex);
    versionText = text;
}

void BoardEmulator::SetChipTypeReply(const std::string& text) {
    std::lock_guard lock(mutex);
    chipTypeReply = text;
}

void BoardEmulator::SetBehaviour(Behaviour b, int p) {
    std::lock_guard lock(mutex);
    behaviour = b;
    parameter = p;
}

void BoardEmulator::ScriptStatus(const std::vector<char>& digits) {
    std::lock_guard lock(mutex);
    scriptedStatus.assign(digits.begin(), digits.end());
}

std::string BoardEmulator::Commands() const {
    std::lock_guard lock(mutex);
    return commands;
}

std::vector<BoardEmulator::Download> BoardEmulator::Downloads() const {
    std::lock_guard lock(mutex);
    return downloads;
}

bool BoardEmulator::WaitForDownloads(std::size_t n, int ms) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return downloads.size() >= n; });
}

bool BoardEmulator::WaitForLateAnswers(int ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(mutex);
    // An empty late list shows that Run has written the answers; the loop below then waits within
    // the same deadline until they can be read.
    if (!changed.wait_until(lock, deadline, [&] { return late.empty(); }))
        return false;
    // The pseudo-terminal hands what was written on to the port's input on a kernel worker:
    // the bytes count once they are queued there.
    while (slave >= 0) {
        int queued = 0;
        if (::ioctl(slave, TIOCINQ, &queued) != 0 || queued > 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The lock is released during the pause so that Run can go on. A hang-up in that time sets
        // slave to -1, which ends the loop.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
    return true;
}

bool BoardEmulator::LeaveInPort(const std::string& bytes, int ms) {
    {
        std::lock_guard lock(mutex);
        if (master < 0)
            return false;
        // The entry is due at once, but it is Run that writes it, on its next pass.
        late.push_back({std::chrono::steady_clock::now(), bytes});
    }
    return WaitForLateAnswers(ms);
}

void BoardEmulator::HangUp() {
    std::unique_lock lock(mutex);
    // The closing is left to the board's thread, which may be polling the descriptor at this
    // moment; this call waits up to five seconds for it.
    hangUpRequested = true;
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return hungUp; });
}

void BoardEmulator::Answer(const std::string& bytes) {
    // Called on the board's thread with the mutex held.
    if (behaviour == Behaviour::LateStatus && bytes.size() == 1 && parameter > 0) {
        // Only one-byte answers, the form a status has, are held back. Run sends them on the first
        // pass after the due time, parameter milliseconds from now.
        late.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(parameter),
                        bytes});
        return;
    }
    std::size_t done = 0;
    // A write may take just part of the bytes, so the rest is offered again until everything is
    // out or a write fails.
    while (done < bytes.size() && master >= 0) {
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void BoardEmulator::FinishDownload() {
    Download& d = current;
    bool hex = d.text.size() % 2 == 0;
    // Two characters make a byte: "D5" gives 13 * 16 + 5 = 213. An odd length decodes nothing, and
    // a bad pair stops the loop with the bytes before it kept.
    for (std::size_t k = 0; hex && k < d.text.size(); k += 2) {
        int hi = HexDigitValue(d.text[k]), lo = HexDigitValue(d.text[k + 1]);
        hex = hi >= 0 && lo >= 0;
        if (hex)
            d.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    d.reading = ReadBoardStream(d.bytes);
    // A scripted digit goes first and is used up, whatever the data was. Otherwise '1' means text
    // that is not hexadecimal or a malformed stream, '2' a failed check and '0' a good download.
    if (!scriptedStatus.empty()) {
        d.status = scriptedStatus.front();
        scriptedStatus.pop_front();
    } else if (!hex || !d.reading.wellFormed) {
        d.status = '1';
    } else {
        d.status = d.reading.checksMatch ? '0' : '2';
    }
    // Kept beyond this download, because the status is sent only when a later '?' asks for it.
    lastStatus = d.status;
    downloads.push_back(d);
    changed.notify_all();
}

void BoardEmulator::Feed(std::uint8_t b) {
    // A query is STX, letter, ETX; a download is STX, letter, four length digits, the text, ETX.
    // The phase survives between calls, so a frame may arrive in pieces of any size. Runs with the
    // mutex held by Run.
    switch (phase) {
    case Phase::Idle:
        if (b == STX)
            phase = Phase::Command;
        return;
    case Phase::Command: {
        const char c = static_cast<char>(b);
        // Recorded before the letter is judged, so unknown commands show up in Commands() too.
        commands += c;
        if (c == '#' || c == 'T' || c == '?') {
            query = c;
            phase = Phase::Etx;
        } else if (IsDownloadLetter(c)) {
            current = Download{};
            current.letter = c;
            lengthDigits.clear();
            phase = Phase::Length;
        } else {
            phase = Phase::Idle;
        }
        return;
    }
    case Phase::Length:
        lengthDigits += static_cast<char>(b);
        if (lengthDigits.size() == 4) {
            // The length is hexadecimal and counts characters of text, not decoded bytes: "001A"
            // announces 26 characters, or 13 bytes. Digits that strtol cannot read give 0, and the
            // frame then goes straight to its ETX.
            current.declaredLength = static_cast<int>(std::strtol(lengthDigits.c_str(), nullptr, 16));
            phase = current.declaredLength > 0 ? Phase::Text : Phase::Etx;
            // Zero tells the Etx phase that a download is ending and not a query.
            query = 0;
        }
        return;
    case Phase::Text:
        current.text += static_cast<char>(b);
        if (behaviour == Behaviour::CutLine &&
            static_cast<int>(current.text.size()) >= parameter) {
            // The line breaks in mid-download: Run stops feeding the bytes it has read and closes
            // the port on its next pass, so this download is never recorded.
            hangUpRequested = true;
            phase = Phase::Idle;
            return;
        }
        if (static_cast<int>(current.text.size()) == current.declaredLength) {
            phase = Phase::Etx;
            query = 0;
        }
        return;
    case Phase::Etx:
        // The frame is over whichever byte arrives; one without its ETX is dropped without an
        // answer.
        phase = Phase::Idle;
        if (b != ETX)
            return;
        if (query == 0) {
            FinishDownload();
            return;
        }
        // Silent and Garbage affect queries alone; downloads have been handled above and are still
        // recorded.
        if (behaviour == Behaviour::Silent)
            return;
        if (behaviour == Behaviour::Garbage) {
            Answer(query == '?' ? std::string("A") : std::string("~#Kx9 q/z@"));
            return;
        }
        // The two text answers end with a zero byte, while the status is a bare character. As long
        // as lastStatus is 0, a '?' gets no answer.
        if (query == '#')
            Answer(versionText + std::string(1, '\0'));
        else if (query == 'T')
            Answer(chipTypeReply + std::string(1, '\0'));
        else if (lastStatus != 0)
            Answer(std::string(1, lastStatus));
        return;
    }
}

void BoardEmulator::Run() {
    while (!stop) {
        {
            // The lock covers this block only and is free during the poll below, which lets the
            // test's calls reach the shared state.
            std::lock_guard lock(mutex);
            if (hangUpRequested && !hungUp) {
                ::close(master);
                // Marking both descriptors as closed keeps the destructor and Answer from using
                // numbers the system may have given to another file.
                master = -1;
                if (slave >= 0)
                    ::close(slave);
                slave = -1;
                hungUp = true;
                changed.notify_all();
            }
            if (master < 0)
                return;
            const auto now = std::chrono::steady_clock::now();
            for (auto it = late.begin(); it != late.end();) {
                if (it->first <= now) {
                    ::write(master, it->second.data(), it->second.size());
                    // erase returns the entry after the removed one, so the iterator is advanced
                    // only in the other branch.
                    it = late.erase(it);
                    changed.notify_all();
                } else {
                    ++it;
                }
            }
        }
        pollfd p{master, POLLIN, 0};
        // The wait of at most 10 ms bounds how late the thread notices stop, a requested hang-up
        // or an answer that has become due.
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
            continue;
        std::uint8_t buffer[512];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::lock_guard lock(mutex);
        // Bytes left in the buffer after the line was cut are discarded.
        for (ssize_t k = 0; k < n && !hangUpRequested; ++k)
            Feed(buffer[k]);
    }
}

// ---- The USB board -------------------------------------------------------------------

std::vector<UsbDevice> FakeUsbBoard::Enumerate(const std::vector<UsbBoardKind>& kinds) {
    if (!plugged || kinds.empty())
        return {};
    // The one board takes on the first of the given kinds, whatever further kinds are listed.
    return {UsbDevice{link, kinds.front().name, kinds.front()}};
}

int FakeUsbBoard::Open(const std::string& linkName, const std::vector<UsbBoardKind>& kinds) {
    // Counts every attempt, refused ones included.
    ++opens;
    openError.clear();
    if (!plugged || linkName != link || kinds.empty()) {
        openError = "No development board is plugged in at " + linkName + ".";
        return -1;
    }
    if (refuseOpen) {
        openError = "Access denied (insufficient permissions)";
        return -1;
    }
    isOpen = true;
    // The only handle this board gives out; BulkWrite refuses any other.
    return 7;
}

int FakeUsbBoard::BulkWrite(int handle, const std::uint8_t* data, std::size_t size, int) {
    if (!isOpen || handle != 7 || size != 4)
        return -2;
    // refusePacket is the number of packets accepted before the refusal: 3 refuses the fourth. It
    // is then reset to -1, which no size equals, so a repeated packet goes through.
    if (static_cast<int>(packets.size()) == refusePacket) {
        refusePacket = -1;
        return -9;
    }
    packets.push_back({data[0], data[1], data[2], data[3]});
    return 0;
}

int FakeUsbBoard::Close(int handle) {
    ++closes;
    // The board counts as closed even when closeError reports a failure.
    isOpen = false;
    return closeError;
}

std::string FakeUsbBoard::ErrorText(int code) const {
    return code == -9 ? "Pipe error" : "Invalid parameter";
}

std::vector<std::vector<std::uint8_t>> FakeUsbBoard::Blocks() const {
    std::vector<std::vector<std::uint8_t>> blocks;
    // Reverses USBsys::BlockPackets: an opening packet starts a block and each data packet adds
    // its value byte. Enable packets are passed over, as is data before the first opening.
    for (const USBsys::Packet& p : packets) {
        if (p[0] == USBsys::kOpening)
            blocks.emplace_back();
        else if (p[0] == USBsys::kData && !blocks.empty())
            blocks.back().push_back(p[1]);
    }
    return blocks;
}
