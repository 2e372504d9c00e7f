#pragma once
// Setting up the link port on the port that answered the scan: open it, line settings 19200 8N1 in
// binary mode, reads that return at once with what is buffered or else wait up to "ReadTimeout" for
// one byte, writes without time-out, then the port open command 0xFA 0x41 that starts the unit's
// stream. The caller keeps the receive thread paused meanwhile and unpauses it afterwards.

#include <cstdint>
#include <string>

#include "link/SerialPort.h"

namespace gyvar {

namespace LinkSetup {

inline constexpr std::uint32_t kBaudRate = 19200;

// Throws SerialPortError as the port does. False when the open command could not be written in
// full (the cable went away meanwhile: the port then reports isLost()).
// `number` and `device` are the answering port as the scan found it.
bool open(SerialPort& port, int number, const std::string& device, int readTimeoutMs);

} // namespace LinkSetup

} // namespace gyvar
