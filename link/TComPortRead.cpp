#include "link/TComPortRead.h"

#include <chrono>

namespace gyvar {
namespace {
// After a removal or a fault the port answers at once; without a rest the loop would spin.
constexpr auto kBackOff = std::chrono::milliseconds(200);
// Unpaused without an open port: how often to look again.
constexpr auto kClosedRecheck = std::chrono::milliseconds(200);
} // namespace

TComPortRead::TComPortRead(CComPort& port, std::function<void()> tick)
    : port_(port), tick_(std::move(tick)), thread_([this] { run(); })
{
}

TComPortRead::~TComPortRead()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        interrupt_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void TComPortRead::SetPaused(bool paused)
{
    std::unique_lock lock(mutex_);
    paused_ = paused;
    interrupt_ = paused || stop_;
    if (paused) {
        cv_.wait(lock, [this] { return !inPort_; });
    } else {
        restartDecoder_ = true;
        cv_.notify_all();
    }
}

bool TComPortRead::Paused() const
{
    const std::lock_guard lock(mutex_);
    return paused_;
}

std::string TComPortRead::StatusText() const
{
    const std::lock_guard lock(mutex_);
    return status_;
}

HeliData TComPortRead::DeviceData() const
{
    const std::lock_guard lock(dataMutex_);
    return deviceData_;
}

std::uint64_t TComPortRead::RecordCount() const
{
    const std::lock_guard lock(dataMutex_);
    return records_;
}

bool TComPortRead::WaitForRecord(std::uint64_t seen, std::chrono::milliseconds timeout, HeliData& out) const
{
    std::unique_lock lock(dataMutex_);
    if (!recordCv_.wait_for(lock, timeout, [&] { return records_ > seen; })) return false;
    out = deviceData_;
    return true;
}

// Claims the port for one access. With `wait`, sleeps while paused or closed (false only when
// stopping); without, gives up at once.
bool TComPortRead::enterPort(bool wait)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return false;
        if (paused_) {
            if (!wait) return false;
            cv_.wait(lock);
            continue;
        }
        if (!port_.Active()) {
            linkState_ = 0;
            if (!wait) return false;
            cv_.wait_for(lock, kClosedRecheck);
            continue;
        }
        inPort_ = true;
        return true;
    }
}

void TComPortRead::leavePort()
{
    {
        const std::lock_guard lock(mutex_);
        inPort_ = false;
    }
    cv_.notify_all();
}

void TComPortRead::backOff()
{
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, kBackOff, [this] { return stop_ || paused_; });
}

void TComPortRead::streamBroken()
{
    linkState_ = 1;
    const std::lock_guard lock(mutex_);
    status_ = kNoStatus;
}

void TComPortRead::run()
{
    for (;;) {
        if (!enterPort(true)) return;
        std::uint8_t b = 0;
        int got = 0;
        bool fault = false;
        try {
            got = port_.Read(&b, 1, interrupt_);
        } catch (const CComPortError&) {
            fault = true;
        }
        leavePort();

        if (fault) {
            // Not a removal and not the program's end: the link simply has no device for now.
            streamBroken();
            backOff();
            continue;
        }
        if (got == 0 && interrupt_) continue;  // cut short by a pause, not a time-out
        if (got <= 0) {
            streamBroken();
            keepAlive();
            if (got < 0) backOff();
            continue;
        }
        handleByte(b);
    }
}

void TComPortRead::handleByte(std::uint8_t b)
{
    if (restartDecoder_.exchange(false)) decoder_ = StreamDecoder{};
    const StreamDecoder::Step step = decoder_.feed(b);
    if (b != 0 && linkState_ != 3) linkState_ = 2;
    if (step.record) {
        {
            const std::lock_guard lock(dataMutex_);
            deviceData_ = decoder_.record();
            ++records_;
        }
        recordCv_.notify_all();
        linkState_ = 3;
        // Marked before the tick runs, so that a ClearNotified() during the tick is not lost.
        if (!notified_.exchange(true) && tick_) tick_();
    } else if (step.zeroRun) {
        streamBroken();
        keepAlive();
    } else if (step.keepAlive) {
        keepAlive();
    }
}

void TComPortRead::keepAlive()
{
    if (!enterPort(false)) return;
    keepAlives_.fetch_add(1);
    bool ok = true;
    try {
        port_.Purge();
    } catch (const CComPortError&) {
        ok = false;
    }
    leavePort();
    for (int i = 0; ok && i < kKeepAliveBytes; ++i) {
        if (!enterPort(false)) return;
        try {
            ok = port_.Write(&kKeepAliveByte, 1) >= 0;
        } catch (const CComPortError&) {
            ok = false;
        }
        leavePort();
    }
    if (!ok) streamBroken();
}

} // namespace gyvar
