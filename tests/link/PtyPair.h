#pragma once
// A pseudo-terminal for link tests: the test plays the unit on the master side and the code under
// test opens the slave path as the device of a port number.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace gyvar::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int slaveFd() const { return slave_; }

    // Everything is written before this returns.
    void write(const std::vector<std::uint8_t>& bytes);
    // Reads what the program sent until `n` bytes have come or `timeout` passed.
    std::vector<std::uint8_t> read(std::size_t n, std::chrono::milliseconds timeout);
    // Bytes waiting for the program to read.
    int pendingForSlave() const;
    // Waits until the program's side holds at least n unread bytes.
    bool waitPending(int n, std::chrono::milliseconds timeout) const;
    // The cable is pulled: our ends close.
    void unplug();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// One record as the unit streams it: 512 half-bytes, low half first, then the end byte.
std::vector<std::uint8_t> encodeRecord(const std::vector<std::uint8_t>& record256, std::size_t dataBytes = 512);

} // namespace gyvar::test
