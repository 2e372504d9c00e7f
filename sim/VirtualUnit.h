#pragma once
// A link cable with a unit behind it, made of a pseudo-terminal, so that the program can be tried
// (--simulate) and tested without the hardware: it opens devicePath() like any serial device. The
// unit answers the probe, streams its record at the real line rate after the open command, stops
// on 0xF7, takes the save frame (checking every check byte), and starts again on a keep-alive.
// Knobs make it misbehave the ways a real cable or unit can; the wait helpers let tests wait for
// what it saw.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/UnitRecord.h"
#include "record/UnitType.h"

namespace gyvar {

enum class ProbeReply {
    Normal,       // an answer holding 0x2D
    WithoutDash,  // an answer, but no 0x2D in it
    Silent,       // nothing
    Flood,        // bytes without 0x2D, never stopping
};

struct SaveFrame {
    std::vector<std::uint8_t> bytes;  // from 0xFA up to and including the end bytes (or the break)
    bool accepted = false;            // complete and every check byte right: the values were applied
};

class VirtualUnit {
public:
    static constexpr int kLineBytesPerSecond = 1920;  // 19200 baud, ten bits a byte
    static constexpr int kRecordDataBytes = 512;

    explicit VirtualUnit(UnitType type = UnitType::Razo);
    ~VirtualUnit();
    VirtualUnit(const VirtualUnit&) = delete;
    VirtualUnit& operator=(const VirtualUnit&) = delete;

    // The path the program opens (the slave side of the pseudo-terminal).
    const std::string& devicePath() const { return path_; }
    UnitType type() const { return type_; }

    UnitRecord record() const;
    void setRecord(const UnitRecord& record);

    // Knobs.
    void setProbeReply(ProbeReply reply);
    void setEchoHandshake(bool on);         // answer each 0xF7 with 0xF7 (handshake mode 1); off at start
    void setChatterAfterStop(bool on);      // keep sending after 0xF7 (never silent for handshake mode 2)
    void setRecordDataBytes(int n);         // half-bytes per streamed record: 512, or 511/513 to break them
    void setBytesPerSecond(int rate);       // line pacing; 1920 at start
    // A save keeps the old byte at this offset (the unit refuses that one parameter); -1: none.
    void setRefusedOffset(int offset);
    // After a save the unit sends nothing more and ignores keep-alives, as a unit that hangs while
    // it stores its values would; off at start.
    void setSilentAfterSave(bool on);
    // The unit is taken off the cable (false): it stops at once, sends nothing and hears nothing,
    // while the cable stays. Put back (true), it waits for a keep-alive or the open command to
    // stream again, as a unit just connected to a cable that is already open does. On at start.
    void setOnCable(bool on);
    // A slow unit: it answers the probe in pieces of kAnswerPiece bytes, `gap` apart (whatever it
    // sends after the answer waits behind it), and takes the program's bytes only once they have
    // lain on the line for `inputDelay`. Both zero at start.
    static constexpr std::size_t kAnswerPiece = 3;
    void setSlowAnswer(std::chrono::milliseconds gap, std::chrono::milliseconds inputDelay);
    void injectBytes(const std::vector<std::uint8_t>& bytes);  // sent once, after the record in flight
    void startStreaming();                  // as if the open command had come
    // The cable is pulled: both ends of the pseudo-terminal close and the unit's thread ends.
    void unplug();

    // What happened.
    bool isStreaming() const;
    std::size_t recordsSent() const;
    std::size_t probesAnswered() const;
    std::vector<SaveFrame> saves() const;
    std::vector<std::uint8_t> received() const;  // every byte the program sent, in order

    bool waitForSaves(std::size_t n, std::chrono::milliseconds timeout) const;
    bool waitForRecords(std::size_t n, std::chrono::milliseconds timeout) const;
    bool waitForStreaming(bool on, std::chrono::milliseconds timeout) const;
    bool waitForReceived(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    enum class State { Idle, Streaming, Stopped, Command, Frame };

    void run();
    void handle(std::uint8_t b);
    void finishFrame(bool complete);
    void queueRecord();
    void sendDue();
    void wake();
    template <typename Pred>
    bool waitUntil(Pred pred, std::chrono::milliseconds timeout) const;

    const UnitType type_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;
    bool unplug_ = false;
    UnitRecord record_{};
    ProbeReply probeReply_ = ProbeReply::Normal;
    bool echo_ = false;
    bool chatter_ = false;
    bool flooding_ = false;
    int dataBytes_ = kRecordDataBytes;
    int rate_ = kLineBytesPerSecond;
    int refused_ = -1;
    bool silentAfterSave_ = false;
    std::chrono::milliseconds answerGap_{0};
    std::chrono::milliseconds inputDelay_{0};
    std::size_t answerLeft_ = 0;                   // bytes at the front of out_ sent in pieces
    std::chrono::steady_clock::time_point answerNext_{};
    std::chrono::steady_clock::time_point inputSeen_{};  // when unread input was first noticed
    bool silenced_ = false;
    bool offCable_ = false;
    State state_ = State::Idle;
    State beforeCommand_ = State::Idle;
    std::deque<std::uint8_t> out_;
    std::vector<std::uint8_t> frame_;
    std::chrono::steady_clock::time_point frameSeen_{};
    std::size_t recordsSent_ = 0;
    std::size_t recordBytesLeft_ = 0;  // bytes of the record in flight still in out_
    std::size_t probes_ = 0;
    std::vector<SaveFrame> saves_;
    std::vector<std::uint8_t> received_;

    std::thread thread_;
};

} // namespace gyvar
