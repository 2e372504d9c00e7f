#pragma once
// The receive thread: reads the link port, rebuilds the unit's record byte by byte, derives the link
// state (LinkState) and pokes the unit with a keep-alive when the stream breaks down. The first
// complete record after start, and after each clearNotified(), runs the tick synchronously (the
// window makes it a blocking call onto its thread).
//
// Reading in batches: nothing on the link needs a byte the moment it arrives (a record takes a
// quarter of a second on the line), so after each read that brought bytes the thread rests
// kBatchRest and then takes everything that queued meanwhile in one read. A streaming unit then
// wakes the thread about twenty times a second instead of for nearly every byte. A read that times
// out never comes round again sooner than kBatchRest either, so a tiny "ReadTimeout" cannot make the
// loop spin.
//
// Pausing: setPaused(true) returns only once the thread is out of the port, so the caller may use
// the port right after it. A blocked read or keep-alive write is cut short within about 50 ms. The
// thread never holds the port while it waits for the tick, so a pause requested meanwhile cannot
// deadlock against it. Paused, or without an open port, the thread sleeps. After a pause and after
// each purge of its own the decoder starts afresh: the bytes in between are gone.
//
// The destructor stops and joins the thread. It must not run on the thread that serves the tick
// while a tick may be waiting there (a blocking call that thread never serves cannot return).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "record/UnitRecord.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/StreamDecoder.h"

namespace gyvar {

// What the receive thread knows at one moment, taken in one piece: the link state, the unit's last
// record and how many records and streams came so far, the status text.
struct LinkSnapshot {
    LinkState state = LinkState::NoAdapter;
    UnitRecord record{};
    std::uint64_t records = 0;
    std::uint64_t streams = 0;
    std::string status;
};

class ReceiveThread {
public:
    static constexpr const char* kNoStatus = "--------";
    static constexpr int kKeepAliveBytes = 20;
    static constexpr std::uint8_t kKeepAliveByte = 0xF8;
    static constexpr std::chrono::milliseconds kBatchRest{50};

    // Starts the thread, paused. The tick gets the snapshot at the record that runs it.
    using Tick = std::function<void(const LinkSnapshot&)>;
    ReceiveThread(SerialPort& port, Tick tick);
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void setPaused(bool paused);
    bool isPaused() const;

    LinkState linkState() const { return linkState_.load(); }
    std::string statusText() const;
    // A copy of the last complete record (all zero before the first).
    UnitRecord deviceRecord() const;
    // Everything at once; the record and its counts always belong together.
    LinkSnapshot snapshot() const;

    // Complete records decoded so far.
    std::uint64_t recordCount() const;
    // Streams begun so far: the first complete record after the start of the thread, or after the
    // stream broke (a time-out, a removal, a run of zeros), begins one. A unit put on the cable in
    // place of another shows as a new stream.
    std::uint64_t streamCount() const { return streams_.load(); }
    // Waits up to `timeout` until more than `seen` records have been decoded; the newest one goes
    // into `out`. False when none came in time.
    bool waitForRecord(std::uint64_t seen, std::chrono::milliseconds timeout, UnitRecord& out) const;

    // The next complete record runs the tick again.
    void clearNotified() { notified_ = false; }
    bool isNotified() const { return notified_.load(); }

    // Keep-alives begun so far (each one a purge and up to twenty 0xF8).
    std::uint64_t keepAliveCount() const { return keepAlives_.load(); }

private:
    void run();
    bool enterPort(bool wait);
    // True when a pause or the stop cut this access short.
    bool leavePort();
    void restUntil(std::chrono::steady_clock::time_point until);
    void handleBytes(const std::uint8_t* bytes, int n);
    bool handleByte(std::uint8_t b);
    bool keepAlive();
    void streamBroken();

    SerialPort& port_;
    Tick tick_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool paused_ = true;
    bool resumed_ = false;  // unpaused since the thread last entered the port
    bool inPort_ = false;
    bool stop_ = false;
    std::atomic<bool> interrupt_{true};

    std::atomic<LinkState> linkState_{LinkState::NoAdapter};
    std::atomic<bool> notified_{false};
    std::atomic<std::uint64_t> keepAlives_{0};
    std::atomic<std::uint64_t> streams_{0};
    bool streamBroke_ = true;  // the thread's own: no record since the stream last broke
    std::string status_ = kNoStatus;

    mutable std::mutex dataMutex_;
    mutable std::condition_variable recordCv_;
    UnitRecord deviceRecord_{};
    std::uint64_t records_ = 0;
    // Set on resuming: half-bytes gathered before a pause belong to a record the unit never
    // finished, so the decoder starts over at the next end byte.
    std::atomic<bool> restartDecoder_{false};

    StreamDecoder decoder_;  // the thread's own
    std::thread thread_;
};

} // namespace gyvar
