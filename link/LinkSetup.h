#pragma once
// Setting up the link port on the port that answered the scan: open it, line settings 19200 8N1 in
// binary mode, reads that return at once with what is buffered or else wait up to "ReadTimeout" for
// one byte, writes without time-out, then the port open command 0xFA 0x41 that starts the unit's
// stream. The caller keeps the receive thread paused meanwhile and unpauses it afterwards.
//
// Whatever the line held before the open command is dropped, and the set-up ends only once the
// unit streams (its first end byte, read here), so the receive thread never sees the rest of the
// probe's answer and its keep-alive can never purge the open command away. A unit that does not
// start streaming is waited for kStreamWait ("ReadTimeout" where longer); the receive thread's
// keep-alives take over from there.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Error.h"
#include "link/SerialPort.h"

namespace gyvar {

namespace LinkSetup {

inline constexpr std::uint32_t kBaudRate = 19200;
inline constexpr std::uint8_t kEndByte = 0xEE;
inline constexpr std::chrono::milliseconds kStreamWait{2000};
inline constexpr std::size_t kMaxBytesBeforeStream = 4096;

// The port's failure as the port reports it (base/Error.h), or DeviceRemoved when the open command
// could not be written in full or the cable went away before the stream began (the port then
// reports isLost()). `number` and `device` are the answering port as the scan found it.
Error open(SerialPort& port, int number, const std::string& device, int readTimeoutMs);

} // namespace LinkSetup

} // namespace gyvar
