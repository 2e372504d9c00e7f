#include "link/ReceiveThread.h"

#include <array>
#include <chrono>

namespace gyvar {
namespace {
using Clock = std::chrono::steady_clock;
// After a removal or a fault the port answers at once; without a rest the loop would spin.
constexpr auto kBackOff = std::chrono::milliseconds(200);
// One read takes at most this much; at the line rate a batch is about a hundred bytes.
constexpr int kReadBlock = 512;
// Unpaused without an open port: how often to look again.
constexpr auto kClosedRecheck = std::chrono::milliseconds(200);
} // namespace

ReceiveThread::ReceiveThread(SerialPort& port, Tick tick)
    : port_(port), tick_(std::move(tick)), thread_([this] { run(); })
{
}

ReceiveThread::~ReceiveThread()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        interrupt_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void ReceiveThread::setPaused(bool paused)
{
    std::unique_lock lock(mutex_);
    if (paused_ && !paused) resumed_ = true;
    paused_ = paused;
    interrupt_ = paused || stop_;
    if (paused) {
        cv_.wait(lock, [this] { return !inPort_; });
    } else {
        restartDecoder_ = true;
        cv_.notify_all();
    }
}

bool ReceiveThread::isPaused() const
{
    const std::lock_guard lock(mutex_);
    return paused_;
}

std::string ReceiveThread::statusText() const
{
    const std::lock_guard lock(mutex_);
    return status_;
}

UnitRecord ReceiveThread::deviceRecord() const
{
    const std::lock_guard lock(dataMutex_);
    return deviceRecord_;
}

LinkSnapshot ReceiveThread::snapshot() const
{
    LinkSnapshot s;
    {
        const std::lock_guard lock(dataMutex_);
        s.record = deviceRecord_;
        s.records = records_;
        s.streams = streams_.load();
    }
    s.state = linkState_.load();
    s.status = statusText();
    return s;
}

std::uint64_t ReceiveThread::recordCount() const
{
    const std::lock_guard lock(dataMutex_);
    return records_;
}

bool ReceiveThread::waitForRecord(std::uint64_t seen, std::chrono::milliseconds timeout, UnitRecord& out) const
{
    std::unique_lock lock(dataMutex_);
    if (!recordCv_.wait_for(lock, timeout, [&] { return records_ > seen; })) return false;
    out = deviceRecord_;
    return true;
}

// Claims the port for one access. With `wait`, sleeps while paused or closed (false only when
// stopping); without, gives up at once.
bool ReceiveThread::enterPort(bool wait)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return false;
        if (paused_) {
            if (!wait) return false;
            cv_.wait(lock);
            continue;
        }
        if (!port_.isOpen()) {
            linkState_ = LinkState::NoAdapter;
            if (!wait) return false;
            cv_.wait_for(lock, kClosedRecheck);
            continue;
        }
        inPort_ = true;
        if (resumed_) {
            // Whoever paused the thread used the port meanwhile (a save purges it): what comes
            // now starts in the middle of some record.
            resumed_ = false;
            decoder_.restart();
        }
        return true;
    }
}

bool ReceiveThread::leavePort()
{
    bool cut = false;
    {
        // Read before the port is given up: a pause waits for that, so it cannot yet have been
        // followed by a resume that clears the flag again.
        const std::lock_guard lock(mutex_);
        cut = interrupt_;
        inPort_ = false;
    }
    cv_.notify_all();
    return cut;
}

// Sleeps out of the port; a pause or the stop ends the rest early.
void ReceiveThread::restUntil(Clock::time_point until)
{
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, until, [this] { return stop_ || paused_; });
}

void ReceiveThread::streamBroken()
{
    streamBroke_ = true;
    linkState_ = LinkState::NoDevice;
    const std::lock_guard lock(mutex_);
    status_ = kNoStatus;
}

void ReceiveThread::run()
{
    std::array<std::uint8_t, kReadBlock> buffer{};
    for (;;) {
        if (!enterPort(true)) return;
        const auto started = Clock::now();
        const int got = port_.read(buffer.data(), kReadBlock, interrupt_);
        const bool cut = leavePort();

        if (got == SerialPort::kFailed) {
            // Not a removal and not the program's end: the link simply has no device for now.
            streamBroken();
            restUntil(Clock::now() + kBackOff);
            continue;
        }
        // Cut short by a pause, not a time-out, even when the pause is already over: taken for a
        // time-out it would report a lost device and purge what the unit sends next.
        if (got == 0 && cut) continue;
        if (got < 0) {
            streamBroken();
            keepAlive();
            restUntil(Clock::now() + kBackOff);
            continue;
        }
        if (got == 0) {
            streamBroken();
            keepAlive();
            // However short the time-out, the next read waits for the rest of a batch's time.
            restUntil(started + kBatchRest);
            continue;
        }
        handleBytes(buffer.data(), got);
        restUntil(Clock::now() + kBatchRest);
    }
}

void ReceiveThread::handleBytes(const std::uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        // A pause means the port is someone else's now and will be purged; a purge of our own
        // threw away what came after these bytes. Either way the rest of the batch is stale.
        if (interrupt_ || !handleByte(bytes[i])) return;
    }
}

// False when a keep-alive purged the port.
bool ReceiveThread::handleByte(std::uint8_t b)
{
    if (restartDecoder_.exchange(false)) decoder_ = StreamDecoder{};
    const StreamDecoder::Step step = decoder_.feed(b);
    if (b != 0 && linkState_ != LinkState::Connected) linkState_ = LinkState::Connecting;
    if (step.record) {
        {
            // The stream is counted with its record, so a snapshot never holds one without the other;
            // and the state is Connected before the record is counted, so one taken by a waiter that
            // the record woke never says Connecting.
            const std::lock_guard lock(dataMutex_);
            if (streamBroke_) {
                streamBroke_ = false;
                streams_.fetch_add(1);
            }
            deviceRecord_ = decoder_.record();
            linkState_ = LinkState::Connected;
            ++records_;
        }
        recordCv_.notify_all();
        // Marked before the tick runs, so that a clearNotified() during the tick is not lost.
        if (!notified_.exchange(true) && tick_) tick_(snapshot());
    } else if (step.zeroRun) {
        streamBroken();
        return !keepAlive();
    } else if (step.keepAlive) {
        return !keepAlive();
    }
    return true;
}

// True when it purged the port (the decoder then starts afresh).
bool ReceiveThread::keepAlive()
{
    if (!enterPort(false)) return false;
    keepAlives_.fetch_add(1);
    bool ok = !port_.purge();
    if (ok) decoder_.restart();
    leavePort();
    for (int i = 0; ok && i < kKeepAliveBytes; ++i) {
        if (!enterPort(false)) return true;
        // A line that cannot take the byte fails it (after the stall limit); a pause cuts the wait
        // short.
        ok = port_.write(&kKeepAliveByte, 1, interrupt_) >= 0;
        leavePort();
    }
    if (!ok) streamBroken();
    return true;
}

} // namespace gyvar
