#pragma once
// The serial port's own texts, which the window and gyvar-cli show as they are and the pilot knows
// from the program's first versions: "CComPort: open failed!", "CComPort:SetBaudrate.SetCommState
// failed!", "CComPort:not active,Read failed!". They name the port's operation (Error::what) and
// the Windows call behind the step that failed (the kind), whatever the platform.
//
// This is the one place they are made.

#include <string>

#include "base/Error.h"

namespace gyvar {

// The text of a serial port failure; empty for success, a removed device and the files' kinds,
// which have no such text.
std::string comPortText(const Error& error);

} // namespace gyvar
