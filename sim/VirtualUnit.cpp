/*
 * Emulates a unit behind a serial cable on a pseudo-terminal: the program talks to the slave side
 * while a background thread, run(), owns the master side. Public setters and queries take mutex_
 * to change or read the shared state, and where the thread must react they call wake(), which
 * writes to a pipe so the thread's poll returns. Each loop of run() reads the program's bytes and
 * feeds them one by one to handle(), a state machine over Idle, Streaming, Stopped, Command and
 * Frame. It then refills out_ through sendDue(), writes a paced slice of out_, and notifies
 * changed_, which the waitFor helpers block on.
 */
#include "sim/VirtualUnit.h"

#include <algorithm>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace gyvar {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kProbe = 0x44;
constexpr std::uint8_t kOpen = 0x41;
constexpr std::uint8_t kCommand = 0xFA;
constexpr std::uint8_t kStop = 0xF7;
constexpr std::uint8_t kKeepAlive = 0xF8;
constexpr std::uint8_t kEnd = 0xEE;
constexpr std::uint8_t kFiller = 0x55;  // a byte outside the record stream, not 0x2D
// Longest save frame taken: the 0xFA lead byte, up to 64 four-byte groups and the four end bytes,
// 261 bytes in all; a frame reaching this length is closed as broken.
constexpr std::size_t kMaxFrame = 1 + 4 * 64 + 4;
constexpr auto kFrameGap = std::chrono::seconds(2);  // a save frame that stalls this long is broken
// Loop interval while there is output to pace; at 1920 bytes a second each tick earns about 19
// bytes of credit.
constexpr int kPaceMs = 10;

// Reply to the probe under ProbeReply::Normal; the WithoutDash reply below differs only in its
// sixth byte.
const std::vector<std::uint8_t> kAnswer{'G', 'Y', 'V', 'A', 'R', '-', 'L', 'I', 'N', 'K', '\r', '\n'};
const std::vector<std::uint8_t> kAnswerWithoutDash{'G', 'Y', 'V', 'A', 'R', ' ', 'L', 'I', 'N', 'K', '\r', '\n'};

} // namespace

VirtualUnit::VirtualUnit(UnitType type) : type_(type)
{
    char name[256] = {};
    // openpty writes the slave's path into name, which becomes devicePath().
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
    // The unit holds its own slave descriptor so the master never reads as hung up while the
    // program has the port closed, and keeps the line raw until the program opens it.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // The pipe is nonblocking, so wake() never stalls a caller when the pipe is full, and run()
    // can drain it in a loop until read fails.
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];

    // The unit starts from the factory record with its type byte set to the type it was made as.
    record_ = kFactoryRecord;
    record_[kUnitTypeOffset] = static_cast<std::uint8_t>(type);
    // Started last, so run() finds the descriptors and the record already set.
    thread_ = std::thread([this] { run(); });
}

// stop_ is set under the lock and the thread woken before the join, so a run() blocked in poll
// with no timeout returns and sees it. Descriptors close only after the join; those unplug()
// already closed hold -1 and are skipped.
VirtualUnit::~VirtualUnit()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    for (int fd : {master_, slave_, wakeRead_, wakeWrite_})
        if (fd >= 0) ::close(fd);
}

// If the pipe is full the write fails, which does no harm: an unread byte is already there to wake
// poll.
void VirtualUnit::wake()
{
    const std::uint8_t b = 1;
    [[maybe_unused]] const auto r = ::write(wakeWrite_, &b, 1);
}

UnitRecord VirtualUnit::record() const
{
    const std::lock_guard lock(mutex_);
    return record_;
}

void VirtualUnit::setRecord(const UnitRecord& record)
{
    const std::lock_guard lock(mutex_);
    record_ = record;
}

void VirtualUnit::setProbeReply(ProbeReply reply)
{
    const std::lock_guard lock(mutex_);
    probeReply_ = reply;
}

void VirtualUnit::setEchoHandshake(bool on)
{
    const std::lock_guard lock(mutex_);
    echo_ = on;
}

void VirtualUnit::setChatterAfterStop(bool on)
{
    {
        const std::lock_guard lock(mutex_);
        chatter_ = on;
    }
    wake();
}

void VirtualUnit::setRecordDataBytes(int n)
{
    const std::lock_guard lock(mutex_);
    // Negative counts become 0, which leaves a record of only its end byte.
    dataBytes_ = std::max(0, n);
}

void VirtualUnit::setBytesPerSecond(int rate)
{
    const std::lock_guard lock(mutex_);
    // At least 1 byte a second, so the credit in run() always grows.
    rate_ = std::max(1, rate);
}

void VirtualUnit::setRefusedOffset(int offset)
{
    const std::lock_guard lock(mutex_);
    refused_ = offset;
}

void VirtualUnit::setSilentAfterSave(bool on)
{
    const std::lock_guard lock(mutex_);
    silentAfterSave_ = on;
}

// Either way the unit drops to Stopped and forgets queued output, any half-taken save frame
// (without logging it) and the silence after a save. While it is off the cable, run() still logs
// received bytes but does not pass them to handle(), and sendDue() adds no filler.
void VirtualUnit::setOnCable(bool on)
{
    {
        const std::lock_guard lock(mutex_);
        offCable_ = !on;
        state_ = State::Stopped;
        flooding_ = false;
        silenced_ = false;
        out_.clear();
        recordBytesLeft_ = 0;
        answerLeft_ = 0;
        frame_.clear();
    }
    wake();
}

void VirtualUnit::setSlowAnswer(std::chrono::milliseconds gap, std::chrono::milliseconds inputDelay)
{
    {
        const std::lock_guard lock(mutex_);
        answerGap_ = gap;
        inputDelay_ = inputDelay;
    }
    wake();
}

void VirtualUnit::injectBytes(const std::vector<std::uint8_t>& bytes)
{
    {
        const std::lock_guard lock(mutex_);
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    wake();
}

void VirtualUnit::startStreaming()
{
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::Streaming) {
            state_ = State::Streaming;
            flooding_ = false;
            out_.push_back(kEnd);  // a boundary first, so a listener takes the very next record
        }
    }
    wake();
}

// The thread is joined before the descriptors close, so it never polls or writes a closed one.
// Both descriptors are then set to -1 so the destructor does not close them again, and waiters are
// notified here because the ended thread no longer will.
void VirtualUnit::unplug()
{
    {
        const std::lock_guard lock(mutex_);
        unplug_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(mutex_);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
    changed_.notify_all();
}

bool VirtualUnit::isStreaming() const
{
    const std::lock_guard lock(mutex_);
    return state_ == State::Streaming;
}

std::size_t VirtualUnit::recordsSent() const
{
    const std::lock_guard lock(mutex_);
    return recordsSent_;
}

std::size_t VirtualUnit::probesAnswered() const
{
    const std::lock_guard lock(mutex_);
    return probes_;
}

std::vector<SaveFrame> VirtualUnit::saves() const
{
    const std::lock_guard lock(mutex_);
    return saves_;
}

std::vector<std::uint8_t> VirtualUnit::received() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

// The predicate is checked under mutex_ and again on each notify. run() notifies after every loop,
// and the setters that change what these predicates read also wake it, so a wait ends soon after
// the condition holds, or returns false once the timeout passes.
template <typename Pred>
bool VirtualUnit::waitUntil(Pred pred, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, pred);
}

bool VirtualUnit::waitForSaves(std::size_t n, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return saves_.size() >= n; }, timeout);
}

bool VirtualUnit::waitForRecords(std::size_t n, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return recordsSent_ >= n; }, timeout);
}

bool VirtualUnit::waitForStreaming(bool on, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return (state_ == State::Streaming) == on; }, timeout);
}

bool VirtualUnit::waitForReceived(std::size_t n, std::chrono::milliseconds timeout) const
{
    return waitUntil([&] { return received_.size() >= n; }, timeout);
}

// --- the unit's own thread -------------------------------------------------------------------

void VirtualUnit::queueRecord()
{
    // Each record byte goes out as two half-bytes, low one first, so 0xA7 becomes 0x07 then 0x0A.
    // With the default 512 half-bytes that is 256 record bytes; positions past the record send
    // zero half-bytes, and an odd count ends on a low half.
    const auto n = static_cast<std::size_t>(dataBytes_);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = i / 2 < kUnitRecordSize ? record_[i / 2] : 0;
        out_.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? (b & 0x0F) : (b >> 4)));
    }
    out_.push_back(kEnd);
    // Called only with out_ empty, so these are the first bytes in out_: the half-bytes plus the
    // end byte, 513 by default, and run() counts the record as sent once all of them are written.
    recordBytesLeft_ = n + 1;
}

// A frame is accepted only when it is complete and of length 1 + 4k + 4, and in each of the k
// groups the second byte is one below the first and the fourth one above the third. For example,
// FA 10 0F 33 34 00 00 00 F8 has length 9 and one group, with 0x0F = 0x10 - 1 and 0x34 = 0x33 + 1,
// so record byte 0x10 becomes 0x33.
void VirtualUnit::finishFrame(bool complete)
{
    bool ok = complete && frame_.size() >= 5 && (frame_.size() - 5) % 4 == 0;
    const std::size_t groupsEnd = frame_.size() >= 4 ? frame_.size() - 4 : 0;
    for (std::size_t i = 1; ok && i + 4 <= groupsEnd; i += 4) {
        ok = frame_[i + 1] == static_cast<std::uint8_t>(frame_[i] - 1) &&
             frame_[i + 3] == static_cast<std::uint8_t>(frame_[i + 2] + 1);
    }
    // Values are applied only when every group passed, so one bad check byte leaves the whole
    // record unchanged; the refused offset keeps its old byte even then.
    if (ok) {
        for (std::size_t i = 1; i + 4 <= groupsEnd; i += 4)
            if (frame_[i] != refused_) record_[frame_[i]] = frame_[i + 2];
    }
    // Every frame is logged, accepted or not; then the unit either falls silent or resumes
    // streaming behind a boundary byte.
    saves_.push_back(SaveFrame{frame_, ok});
    frame_.clear();
    if (silentAfterSave_) {
        silenced_ = true;
        state_ = State::Stopped;
        return;
    }
    state_ = State::Streaming;
    out_.push_back(kEnd);
}

void VirtualUnit::handle(std::uint8_t b)
{
    switch (state_) {
    case State::Frame:
        frame_.push_back(b);
        frameSeen_ = Clock::now();
        // The end bytes are looked for only where a group boundary falls, after 1 + 4k bytes, for
        // example after 9 bytes for one group.
        if (frame_.size() >= 5 && (frame_.size() - 1) % 4 == 0) {
            const auto tail = frame_.end() - 4;
            if (tail[0] == 0 && tail[1] == 0 && tail[2] == 0 && tail[3] == kKeepAlive) {
                finishFrame(true);
                return;
            }
        }
        if (frame_.size() >= kMaxFrame) finishFrame(false);
        return;
    case State::Command:
        // The state is restored first, so a byte that is neither probe nor open is handled below
        // in the state the unit had before 0xFA.
        state_ = beforeCommand_;
        if (b == kProbe) {
            ++probes_;
            switch (probeReply_) {
            case ProbeReply::Normal:
                out_.insert(out_.end(), kAnswer.begin(), kAnswer.end());
                // answerLeft_ spans everything queued up to the end of the answer, so bytes
                // already waiting ahead of it also go out in the slow pieces.
                if (answerGap_.count() > 0) answerLeft_ = out_.size();
                break;
            case ProbeReply::WithoutDash:
                out_.insert(out_.end(), kAnswerWithoutDash.begin(), kAnswerWithoutDash.end());
                break;
            case ProbeReply::Silent: break;
            case ProbeReply::Flood: flooding_ = true; break;
            }
            return;
        }
        if (b == kOpen) {
            if (state_ != State::Streaming) {
                state_ = State::Streaming;
                flooding_ = false;
                out_.push_back(kEnd);
            }
            return;
        }
        handle(b);
        return;
    case State::Stopped:
        // In Stopped, 0xFA opens a save frame directly instead of a command, and the frame keeps
        // that 0xFA as its first byte.
        if (b == kCommand) {
            state_ = State::Frame;
            frame_.assign(1, kCommand);
            frameSeen_ = Clock::now();
        } else if (b == kStop) {
            if (echo_) out_.push_back(kStop);
        } else if (b == kKeepAlive && !silenced_) {
            state_ = State::Streaming;
            out_.push_back(kEnd);
        }
        return;
    case State::Idle:
    case State::Streaming:
        if (b == kCommand) {
            beforeCommand_ = state_;
            state_ = State::Command;
        } else if (b == kStop) {
            // The stream stops at once: what is queued is never sent.
            state_ = State::Stopped;
            flooding_ = false;
            out_.clear();
            // The record in flight is dropped unfinished, so it never counts in recordsSent().
            recordBytesLeft_ = 0;
            if (echo_) out_.push_back(kStop);
        }
        return;
    }
}

// Refills out_ only when it is empty: a fresh record while streaming, otherwise 64 filler bytes
// when the unit is flooding or chattering after a stop, but only while it is on the cable.
void VirtualUnit::sendDue()
{
    const bool filler = !offCable_ && (flooding_ || (chatter_ && state_ == State::Stopped));
    if (out_.empty() && state_ == State::Streaming) queueRecord();
    if (out_.empty() && filler) out_.insert(out_.end(), 64, kFiller);
}

void VirtualUnit::run()
{
    auto last = Clock::now();
    // Bytes the line may send now: grows at rate_ bytes a second up to a cap, and each write
    // spends it.
    double credit = 0;
    bool lineIdle = true;
    std::vector<std::uint8_t> chunk;
    for (;;) {
        int timeout = -1;
        bool holdInput = false;  // a slow unit leaves the program's bytes on the line a while
        {
            const std::lock_guard lock(mutex_);
            if (stop_ || unplug_) return;
            const bool busy = !out_.empty() || state_ == State::Streaming || flooding_ ||
                              (chatter_ && state_ == State::Stopped);
            // With output to pace, the loop ticks every 10 ms; inside a save frame it wakes every
            // 250 ms so a stalled frame gets closed; otherwise it sleeps until input arrives or
            // wake() is called.
            if (busy)
                timeout = kPaceMs;
            else if (state_ == State::Frame)
                timeout = 250;
            // Until held input's delay has run out, the master is left out of poll (poll ignores a
            // negative descriptor) and the timeout is cut to the time left, so the bytes stay
            // unread on the line.
            if (inputSeen_ != Clock::time_point{}) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(inputSeen_ + inputDelay_ - Clock::now());
                if (left.count() > 0) {
                    holdInput = true;
                    timeout = timeout < 0 ? static_cast<int>(left.count())
                                          : std::min(timeout, static_cast<int>(left.count()));
                }
            }
        }
        pollfd fds[2] = {{holdInput ? -1 : master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int pr = ::poll(fds, 2, timeout);
        if (pr > 0 && (fds[1].revents & POLLIN) != 0) {
            std::uint8_t drain[64];
            // Drains every pending wake byte so the next poll can block again.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        std::uint8_t in[512];
        ssize_t got = 0;
        if (!holdInput && pr > 0 && (fds[0].revents & POLLIN) != 0) {
            const std::lock_guard lock(mutex_);
            // With an input delay, the first sight of input only stamps inputSeen_; the bytes are
            // read on a later loop, once inputDelay_ has passed.
            if (inputDelay_.count() > 0 && inputSeen_ == Clock::time_point{}) {
                inputSeen_ = Clock::now();  // taken once it has lain there long enough
            } else {
                inputSeen_ = {};
                got = ::read(master_, in, sizeof in);
            }
        } else if (!holdInput) {
            const std::lock_guard lock(mutex_);
            // The delay is over, so whatever is there is read; on the nonblocking master an empty
            // line makes read fail, which counts as no bytes.
            if (inputSeen_ != Clock::time_point{}) {
                inputSeen_ = {};
                got = ::read(master_, in, sizeof in);  // due, or nothing there any more
                if (got < 0) got = 0;
            }
        }

        const std::lock_guard lock(mutex_);
        if (stop_ || unplug_) return;
        for (ssize_t i = 0; i < got; ++i) {
            received_.push_back(in[i]);
            // Every byte is logged, but only a unit on the cable acts on it.
            if (!offCable_) handle(in[i]);
        }
        const auto now = Clock::now();
        if (state_ == State::Frame && now - frameSeen_ > kFrameGap) finishFrame(false);

        sendDue();
        if (out_.empty()) {
            credit = 0;
        } else if (lineIdle) {
            // A line that had nothing to send starts now: the time it stood idle buys no burst, or
            // the first record would arrive up to a tenth of a second sooner than the line allows.
            credit = 1;
        } else {
            // At the default 1920 bytes a second the cap is 192 bytes, a tenth of a second's
            // worth. Each 10 ms tick adds about 19.2, so a 513-byte record takes about 267 ms.
            const double cap = std::max(16.0, rate_ / 10.0);
            credit = std::min(cap, credit + std::chrono::duration<double>(now - last).count() * rate_);
        }
        last = now;
        // Only whole bytes of credit are sent; the fraction carries over to the next loop.
        auto n = std::min(out_.size(), static_cast<std::size_t>(credit));
        if (answerLeft_ > 0) {
            // The answer goes in pieces; what follows it waits behind.
            n = now < answerNext_ ? 0 : std::min({n, kAnswerPiece, answerLeft_});
            if (n > 0) {
                answerLeft_ -= n;
                answerNext_ = now + answerGap_;
            }
        }
        if (n > 0) {
            chunk.assign(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n));
            // A full buffer on the program's side drops bytes, as an overrun line would.
            [[maybe_unused]] const auto w = ::write(master_, chunk.data(), chunk.size());
            out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n));
            credit -= static_cast<double>(n);
            // recordsSent_ rises once the record's last byte, its end byte, has been written.
            if (recordBytesLeft_ > 0) {
                const auto done = std::min(recordBytesLeft_, n);
                recordBytesLeft_ -= done;
                if (recordBytesLeft_ == 0) ++recordsSent_;
            }
        }
        lineIdle = out_.empty();
        changed_.notify_all();
    }
}

} // namespace gyvar
