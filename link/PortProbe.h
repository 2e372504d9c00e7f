#pragma once
// Probing one port as the scan does: open the device it is given on its own (the link port is not
// involved), drop what it had received before, send the probe 0xFA 0x44, and read byte by byte
// while bytes keep coming; an answer holds 0x2D. The answer may take "ReadTimeout" to begin and
// then has about a second, or "ReadTimeout" where longer, to arrive in full: a port that keeps
// talking without 0x2D is given up then, or after 1024 bytes (a unit that still streams from an
// earlier connection answers only after the record in flight, 513 bytes). Never throws: a port
// that fails in any way is reported as failed, with the Error, so the scan can tell the pilot
// about a missing permission or a port another program holds. A device another process has open
// is not opened at all (EBUSY, "in use by ..."), and one the probe opened gets its line settings
// back when it closes: the scan leaves other programs' devices as it found them.

#include <chrono>
#include <cstddef>
#include <string>

#include "base/Error.h"

namespace gyvar {

enum class ProbeOutcome {
    Answered,     // 0x2D came back
    NotAnswered,  // the port works but nothing with 0x2D came
    Failed,       // could not open or use the port
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::Failed;
    // Why it failed (base/Error.h): OpenFailed with EACCES (no permission) or EBUSY (held
    // elsewhere, `holder` naming the program when known), ENOENT (missing), or the step of the
    // port that failed after the open. Success otherwise, even when the port did not answer.
    Error error;
    std::string device;   // the device probed, empty when the port number holds none
    std::string holder;   // the program holding the device, with its process id
};

namespace PortProbe {

inline constexpr std::uint8_t kAnswerByte = 0x2D;
inline constexpr std::size_t kMaxBytes = 1024;
inline constexpr std::chrono::milliseconds kAnswerWindow{1000};  // after the first byte, at least

// Probes port number `port`, which stands for `device` (an empty device fails as a missing
// one). `readTimeoutMs` is "ReadTimeout" of the settings: each read waits up to it for one byte.
ProbeResult probe(int port, const std::string& device, int readTimeoutMs) noexcept;

// Opens `device` as the port would and closes it again at once, with nothing written and its line
// settings untouched: whether this user may use it now. OpenFailed with the system's code (EACCES,
// EBUSY, ENOENT, ...) when not.
Error tryOpen(const std::string& device);

} // namespace PortProbe

} // namespace gyvar
