#pragma once
// How the link and the files report failure: one shape for every call below the session.
//
// Every call of the link (the serial port, its set-up, the probe, the transfer) and of the files
// (configuration files, backups, kept edits, the lookup of the settings and language files) that
// can fail reports it as an Error:
// - A call with nothing else to give back returns the Error itself. A call that has more to give
//   (the file written, a probe's outcome) returns a struct whose member `error` is the Error.
// - Success is an Error of kind ErrorKind::None: it converts to false, and its code and `what`
//   are empty. Any other kind converts to true, so `if (const Error e = port.purge())` reads as
//   "if the purge failed".
// - The kind says which step failed, in terms a caller acts on (see ErrorKind). The code is the
//   system's error behind it: an errno value in std::generic_category (the Windows serial backend
//   maps its codes onto those), or the code the file system call reported in its own category.
//   It is empty where the failure has no system cause (a file of the wrong size, a port number 0).
//   `what` names what failed: the serial port's operation ("SetBaudrate", "Read") for its kinds,
//   the file for the files' kinds.
// - Byte transfers of the serial port are the one exception to the shape, as in libserialport:
//   they return the count of bytes moved, or a negative number (SerialPort::kGone,
//   SerialPort::kFailed) after which SerialPort::lastError() holds the Error.
// - A pulled cable is a kind of its own (DeviceRemoved), not a fault: the link tells it apart to
//   end a save or a read quietly.
// - Below the serial port, its platform seam (SerialBackend, one file per system) keeps the shape
//   of the system calls it wraps, a bool and the errno behind it, and a status per transfer; the
//   serial port and PortProbe::tryOpen are the only callers and turn that into an Error. Nothing
//   above the link sees it.
//
// Nothing here throws for a failure the caller can go on from. Exceptions are left to what no
// caller can go on from: memory running out (std::bad_alloc) and a program fault such as a form
// without the control the code expects (std::logic_error).
//
// Nothing here words a failure for the pilot: the window and gyvar-cli make their sentences from
// the kind and the code. reason() gives the system's own words for it, which those sentences
// quote; the serial port's fixed texts ("CComPort: open failed!") come from comPortText() alone
// (link/ComPortText.h).

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace gyvar {

enum class ErrorKind {
    None = 0,           // success

    // The serial port. `what` is the port's operation the step belongs to ("SetActive" for the
    // open, "SetBaudrate", "SetReadTimeouts", "Purge", "Read", "Write", ...).
    NoPortIndex,        // the port was opened with number 0
    NotActive,          // the operation needs an open port and there is none
    OpenFailed,         // the device did not open: ENOENT (missing), EACCES (no permission),
                        // EBUSY (held by another program), ...
    GetLineFailed,      // the line settings could not be read
    SetLineFailed,      // the line settings were refused (EINVAL: a speed or framing it lacks)
    GetTimeoutsFailed,  // the time-outs could not be read
    SetTimeoutsFailed,  // the time-outs were refused
    PurgeFailed,        // the buffers could not be purged
    ReadFailed,         // a read failed without the device being gone
    WriteFailed,        // a write failed without the device being gone (ETIMEDOUT: the line took
                        // nothing for WriteTiming::kStallMs)
    DeviceRemoved,      // the device is gone: a pulled cable

    // The unit's files. `what` is the file.
    WrongSize,          // a configuration file that is not exactly one record long
    NotPlainFile,       // a pipe, a device or the like where a file was wanted (nothing was opened)
    CannotLookUp,       // the file's folder could not be searched: whether it is there is unknown
    CannotOpen,         // the file could not be opened or read; the code says why, when known
    CannotWrite,        // the file could not be written whole; the code says why, and the file
                        // holds what it held before
    NoDataFolder,       // the system names no per-user data folder to keep files in
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    std::error_code code;  // the system's error behind it; empty when there is none
    std::string what;      // the operation or the file that failed

    Error() = default;
    Error(ErrorKind k, std::error_code c = {}, std::string w = {}) : kind(k), code(c), what(std::move(w)) {}
    // An errno value (EACCES, ENOENT, ...) as the code.
    static Error fromErrno(ErrorKind k, int errnoValue, std::string w = {})
    {
        return {k, errnoValue != 0 ? std::error_code(errnoValue, std::generic_category()) : std::error_code(),
                std::move(w)};
    }

    // A failure of `file`, named in UTF-8 (which, unlike the narrow name on Windows, never fails).
    static Error ofFile(ErrorKind k, std::error_code c, const std::filesystem::path& file);

    explicit operator bool() const { return kind != ErrorKind::None; }
    // The errno value behind it, 0 when there is none or the code is not an errno value.
    int errnoValue() const { return code.category() == std::generic_category() ? code.value() : 0; }
    // The system's words for it: the code's message ("Permission denied"); for the kinds without
    // a code "not a plain file", "cannot be read" (CannotOpen) or "no per-user data folder"; else
    // empty.
    std::string reason() const;
};

} // namespace gyvar
