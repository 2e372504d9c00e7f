/*
 * Saves edited parameters to the unit. pairList takes each listed offset with its value, and
 * buildBlock adds a check byte to each and frames them. run brackets the work in TransferScope,
 * settles, purges, stops the unit's stream in handshake, purges again and writes the block byte by
 * byte. Each write goes through writeByte, and the first failure returns at once.
 */
#include "link/ConfigTransfer.h"

#include <thread>

namespace gyvar {
namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ends the busy state and resumes the receive thread however the transfer ends.
class TransferScope {
public:
    explicit TransferScope(const TransferHooks& hooks) : hooks_(hooks)
    {
        if (hooks_.busy) hooks_.busy(true);
        if (hooks_.pause) hooks_.pause();
    }
    // Each hook has its own try, so a throwing busy(false) cannot keep resume from running, and
    // nothing escapes the destructor while a serial exception is already unwinding the transfer.
    ~TransferScope()
    {
        try {
            if (hooks_.busy) hooks_.busy(false);
        } catch (...) {
        }
        try {
            if (hooks_.resume) hooks_.resume();
        } catch (...) {
        }
    }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    // A reference: the scope lives inside run, so the transfer's hooks_ outlive it.
    const TransferHooks& hooks_;
};

} // namespace

std::vector<std::uint8_t> ConfigTransfer::pairList(const UnitRecord& edit, bool razoMode)
{
    std::vector<std::uint8_t> pairs;
    for (const std::uint8_t offset : paramList(razoMode)) {
        pairs.push_back(offset);
        pairs.push_back(edit[offset]);
    }
    return pairs;
}

std::vector<std::uint8_t> ConfigTransfer::buildBlock(const std::vector<std::uint8_t>& pairs)
{
    std::vector<std::uint8_t> block{kStart};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        block.push_back(pairs[i]);
        // Offsets (even indices) get value-1 and values (odd indices) get value+1, wrapping in 8
        // bits. Pairs {0x10, 0x05} give FA 10 0F 05 06 00 00 00 F8, and a value of 0xFF gets the
        // check byte 0x00.
        block.push_back(static_cast<std::uint8_t>(i % 2 == 1 ? pairs[i] + 1 : pairs[i] - 1));
    }
    block.insert(block.end(), {0x00, 0x00, 0x00, 0xF8});
    return block;
}

ConfigTransfer::ConfigTransfer(SerialPort& port, TransferHooks hooks) : port_(port), hooks_(std::move(hooks)) {}

bool ConfigTransfer::writeByte(std::uint8_t b, int delayMs, TransferResult& failure)
{
    sleepMs(delayMs);
    const int w = port_.write(&b, 1);
    if (w == 1) return true;
    // A negative count means the device is gone; any other short write is WriteFailed.
    failure = w < 0 ? TransferResult::CableRemoved : TransferResult::WriteFailed;
    return false;
}

TransferResult ConfigTransfer::handshake(const TransferSettings& s)
{
    TransferResult failure = TransferResult::Done;
    const auto start = Clock::now();
    // Checked only after a read returns, so the handshake can outlast the limit by up to one
    // read's wait.
    const auto overdue = [&] { return Clock::now() - start > s.handshakeLimit; };
    std::uint8_t b = 0;
    switch (s.rxTxMode) {
    case 1:
        // Until the unit echoes the stop byte.
        for (;;) {
            if (!writeByte(kStop, 0, failure)) return failure;
            // Cleared so that a stop byte from an earlier round is not taken for an echo.
            b = 0;
            const int r = port_.read(&b, 1);
            if (r < 0) return TransferResult::CableRemoved;
            if (r == 1 && b == kStop) return TransferResult::Done;
            if (overdue()) return TransferResult::NoAnswer;
            call(hooks_.pump);
        }
    case 2:
        // Until the unit falls silent: the first read that times out.
        for (;;) {
            if (!writeByte(kStop, 0, failure)) return failure;
            const int r = port_.read(&b, 1);
            if (r < 0) return TransferResult::CableRemoved;
            // A read that brings no byte within the read timeout counts as silence.
            if (r == 0) return TransferResult::Done;
            if (overdue()) return TransferResult::NoAnswer;
            call(hooks_.pump);
        }
    default:
        for (int i = 0; i < 3; ++i) {
            if (!writeByte(kStop, 0, failure)) return failure;
            sleepMs(s.writeDelayMs);
        }
        return TransferResult::Done;
    }
}

TransferResult ConfigTransfer::run(const std::vector<std::uint8_t>& pairs, const TransferSettings& s)
{
    // A negative write delay counts as none.
    const int delay = s.writeDelayMs < 0 ? 0 : s.writeDelayMs;
    const TransferScope scope(hooks_);
    progress(TransferStep::Started);
    call(hooks_.pump);

    std::this_thread::sleep_for(s.settle);
    // Uses the mask the port already has; only after the handshake is it narrowed to the receive
    // side.
    port_.purge();
    progress(TransferStep::Settled);
    call(hooks_.pump);

    const TransferResult shake = handshake(s);
    if (shake != TransferResult::Done) return shake;

    // Only what the unit sent goes: the stop bytes just written may still be on their way, and
    // clearing them too would leave the unit streaming while the block goes out unheard.
    port_.setPurgeMask(kPurgeRxAbort | kPurgeRxClear);
    port_.purge();
    progress(TransferStep::StreamStopped);
    call(hooks_.pump);
    const std::vector<std::uint8_t> block = buildBlock(pairs);
    TransferResult failure = TransferResult::Done;
    if (!writeByte(block.front(), delay, failure)) return failure;
    progress(TransferStep::BlockStarted);
    call(hooks_.pump);

    const std::size_t n = pairs.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!writeByte(block[1 + 2 * i], delay, failure)) return failure;
        if (!writeByte(block[2 + 2 * i], delay, failure)) return failure;
        // Counted per pair byte with its check byte, so total is the pair list's length, not the
        // block's.
        progress(TransferStep::PairByteWritten, i + 1, n);
        call(hooks_.pump);
    }
    // The four end bytes follow with no progress step.
    for (std::size_t k = 1 + 2 * n; k < block.size(); ++k)
        if (!writeByte(block[k], delay, failure)) return failure;
    return TransferResult::Done;
}

} // namespace gyvar
