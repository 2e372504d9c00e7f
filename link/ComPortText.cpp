/*
 * Turns a serial port Error into the port's message text: three kinds have fixed texts, step
 * failures name the operation and the Windows call, and any other kind gives an empty string.
 */
#include "link/ComPortText.h"

namespace gyvar {

namespace {

// The Windows call a failed step stands for.
const char* callOf(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::GetLineFailed: return "GetCommState";
    case ErrorKind::SetLineFailed: return "SetCommState";
    case ErrorKind::GetTimeoutsFailed: return "GetCommTimeouts";
    case ErrorKind::SetTimeoutsFailed: return "SetCommTimeouts";
    case ErrorKind::PurgeFailed: return "PurgeComm";
    case ErrorKind::ReadFailed: return "ReadFile";
    case ErrorKind::WriteFailed: return "WriteFile";
    default: return nullptr;
    }
}

} // namespace

std::string comPortText(const Error& error)
{
    switch (error.kind) {
    case ErrorKind::NoPortIndex: return "CComPort: no port index!";
    case ErrorKind::OpenFailed: return "CComPort: open failed!";
    // No dot here: what "Read" gives "CComPort:not active,Read failed!".
    case ErrorKind::NotActive: return "CComPort:not active," + error.what + " failed!";
    default: break;
    }
    const char* call = callOf(error.kind);
    if (call == nullptr) return {};
    // For example, what "SetBaudrate" with SetLineFailed gives "CComPort:SetBaudrate.SetCommState
    // failed!".
    return "CComPort:" + error.what + "." + call + " failed!";
}

} // namespace gyvar
