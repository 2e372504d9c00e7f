#pragma once
// The virtual unit as a Windows test under Wine sees it: a Linux process (gyvar-wine-unit) runs the
// unit on a pseudo-terminal and links it into this Wine prefix as \\.\COMn; this object starts it,
// steers it and asks it what it saw, through a line protocol over a local TCP connection that the
// helper makes back to us. Ending the object ends the helper and removes the link.
//
// The helper is found through the environment variable GYVAR_UNIT_HELPER, else at the path this
// build made it. Any program that speaks the same protocol can stand in (see wine_unit_main.cpp).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "record/UnitRecord.h"
#include "sim/VirtualUnit.h"

namespace gyvar::test {

class RemoteUnit {
public:
    // `com` 0: the first free of COM1..COM30.
    explicit RemoteUnit(UnitType type = UnitType::Razo, int com = 0);
    ~RemoteUnit();
    RemoteUnit(const RemoteUnit&) = delete;
    RemoteUnit& operator=(const RemoteUnit&) = delete;

    // Whether this program runs under Wine rather than on Windows (for checks only Windows can pass).
    static bool underWine();

    int com() const { return com_; }               // n of COMn: the port number for SerialPort
    const std::string& portName() const { return portName_; }  // "COMn"
    const std::string& device() const { return device_; }      // the pseudo-terminal on Linux

    void unplug();
    void startStreaming();
    void setProbeReply(ProbeReply reply);
    void setEchoHandshake(bool on);
    void setChatterAfterStop(bool on);
    void injectBytes(const std::vector<std::uint8_t>& bytes);
    void setRecord(const UnitRecord& record);

    UnitRecord record();
    std::vector<std::uint8_t> received();
    std::vector<SaveFrame> saves();
    std::size_t recordsSent();
    // The pseudo-terminal's settings as Linux holds them: "baud=19200 bits=8 parity=none stop=1".
    std::string lineSettings();

    bool waitForRecords(std::size_t n, std::chrono::milliseconds timeout);
    bool waitForSaves(std::size_t n, std::chrono::milliseconds timeout);
    bool waitForReceived(std::size_t n, std::chrono::milliseconds timeout);
    bool waitForStreaming(bool on, std::chrono::milliseconds timeout);
    // Until `n` bytes sent by the unit wait at the port, not yet read by the program.
    bool waitForPending(std::size_t n, std::chrono::milliseconds timeout);

private:
    std::string ask(const std::string& command);
    void expectOk(const std::string& command);
    std::string readLine();

    std::uintptr_t socket_;
    std::string buffer_;
    int com_ = 0;
    std::string portName_;
    std::string device_;
};

} // namespace gyvar::test
