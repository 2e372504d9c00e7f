/*
 * Opens a pseudo-terminal pair, puts the slave side in raw mode, and lets a test act as the device
 * on the master side. write pushes bytes in until all are taken, and read collects what the
 * program wrote to the slave before a deadline. pendingForSlave and waitPending poll how much
 * input the slave still holds unread. unplug closes both descriptors and also runs from the
 * destructor, so a test may unplug early and the destructor then closes nothing twice.
 */
#include "link/PtyPair.h"

#include <pty.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace gyvar::test {

using Clock = std::chrono::steady_clock;

PtyPair::PtyPair()
{
    char name[256] = {};
    // openpty fills `name` with the slave's device path; a failure throws, so no test runs against
    // a half-made pair.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    slavePath_ = name;
}

PtyPair::~PtyPair()
{
    unplug();
}

void PtyPair::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t w = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (w > 0) {
            sent += static_cast<std::size_t>(w);
        } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
            throw std::runtime_error("pty write failed");
        } else {
            // A zero return, EINTR or EAGAIN is retried after 1 ms; the loop only ends once every
            // byte is taken or a real error throws.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

std::vector<std::uint8_t> PtyPair::read(std::size_t n, std::chrono::milliseconds timeout)
{
    std::vector<std::uint8_t> out;
    const auto end = Clock::now() + timeout;
    while (out.size() < n) {
        // The time left is recomputed on each pass, so the total wait stays within `timeout`
        // however many short polls and reads it takes.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        std::uint8_t buf[512];
        // Each read asks for at most 512 bytes and never more than are still missing, so the
        // result never grows past `n`.
        const ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
        if (r > 0)
            out.insert(out.end(), buf, buf + r);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // This may hold fewer than `n` bytes, or none, when the deadline passes first.
    return out;
}

int PtyPair::pendingForSlave() const
{
    int n = 0;
    ::ioctl(slave_, FIONREAD, &n);
    return n;
}

bool PtyPair::waitPending(int n, std::chrono::milliseconds timeout) const
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (pendingForSlave() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A final check after the deadline counts bytes that arrived during the last sleep; with a
    // zero timeout only this check runs.
    return pendingForSlave() >= n;
}

void PtyPair::unplug()
{
    // The -1 guards let unplug run twice, once from a test and once from the destructor, without
    // closing anything again.
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

std::vector<std::uint8_t> encodeRecord(const std::vector<std::uint8_t>& record256, std::size_t dataBytes)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < dataBytes; ++i) {
        // Input byte i/2 yields two outputs, low half first: 0xAB gives 0x0B then 0x0A. When
        // dataBytes exceeds twice the record length (513 for 256 bytes), index 512 reads past the
        // record and sends 0.
        const std::uint8_t b = i / 2 < record256.size() ? record256[i / 2] : 0;
        out.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? (b & 0x0F) : (b >> 4)));
    }
    out.push_back(0xEE);
    return out;
}

} // namespace gyvar::test
