#pragma once
// The save to the unit: pause the receive thread, stop the unit's stream with the 0xF7 handshake,
// then 0xFA, each listed parameter as offset, offset-1, value, value+1, and the end bytes
// 0x00 0x00 0x00 0xF8, every byte written alone after the write delay, telling how far it has come
// at each step. The unit sends no acknowledgement.
//
// Unlike a plain loop this transfer always ends: handshakes 1 and 2 give up after a bound, a pulled
// cable stops it, and whatever ends it, the receive thread is resumed. Serial exceptions reach the
// caller after that clean-up.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "record/UnitRecord.h"
#include "link/SerialPort.h"

namespace gyvar {

enum class TransferResult {
    Done,          // every byte was written
    NoAnswer,      // the handshake bound was hit: nothing past the handshake was written
    CableRemoved,  // a write or read found the device gone; the transfer stopped there
    WriteFailed,   // a write moved no byte without the device being gone
};

// How far a save has come. The steps come in this order, each once, and then one PairByteWritten
// for each byte of the pair list (with its check byte); the window draws its strip from them.
enum class TransferStep {
    Started,          // the receive thread is off the port; the settle wait begins
    Settled,          // the unit's stream is purged; the stop handshake begins
    StreamStopped,    // the unit is quiet; what it sent meanwhile is purged
    BlockStarted,     // 0xFA is written
    PairByteWritten,  // pair byte `written` of `total` and its check byte are written
};

struct TransferProgress {
    TransferStep step = TransferStep::Started;
    std::size_t written = 0;  // PairByteWritten: pair bytes written so far, 1 to total
    std::size_t total = 0;    // the pair list's length
};

struct TransferHooks {
    std::function<void(bool)> busy;      // true: hourglass and bar shown; false: both back to normal
    std::function<void(const TransferProgress&)> progress;
    std::function<void()> pump;          // process pending window messages
    std::function<void()> pause;         // pause the receive thread (returns once it is off the port)
    std::function<void()> resume;        // resume it (a good place to clear its notified flag first)
};

struct TransferSettings {
    int writeDelayMs = 5;  // "WriteDelay"
    int rxTxMode = 2;      // "RxTx": 1 wait for the echo, 2 wait for silence, else three blind stops
    std::chrono::milliseconds handshakeLimit{2000};
    std::chrono::milliseconds settle{500};  // before the first purge
};

class ConfigTransfer {
public:
    static constexpr std::uint8_t kStop = 0xF7;
    static constexpr std::uint8_t kStart = 0xFA;

    // Offset (low byte) and value of each parameter of the list in force, in list order.
    static std::vector<std::uint8_t> pairList(const UnitRecord& edit, bool razoMode);
    // The block after the handshake: 0xFA, each pair byte with its check byte, the end bytes.
    static std::vector<std::uint8_t> buildBlock(const std::vector<std::uint8_t>& pairs);

    ConfigTransfer(SerialPort& port, TransferHooks hooks);

    TransferResult run(const std::vector<std::uint8_t>& pairs, const TransferSettings& settings);

private:
    TransferResult handshake(const TransferSettings& settings);
    bool writeByte(std::uint8_t b, int delayMs, TransferResult& failure);
    void call(const std::function<void()>& f) const
    {
        if (f) f();
    }
    void progress(TransferStep step, std::size_t written = 0, std::size_t total = 0) const
    {
        if (hooks_.progress) hooks_.progress({step, written, total});
    }

    SerialPort& port_;
    TransferHooks hooks_;
};

} // namespace gyvar
