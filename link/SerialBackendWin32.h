#pragma once
// What the Win32 serial backend makes of the system's error codes; only the Windows tests look at
// this directly, everything else goes through SerialBackend.

namespace gyvar {

namespace SerialBackendWin32Errors {

// Whether a failed read, write or purge on an open port means the device is gone (a pulled USB
// cable) rather than a fault. Each USB serial driver has its own answer for it.
bool isRemoval(unsigned long error);
// The errno-style code the backend reports for `error` (EBUSY, ENOENT, ENODEV, EIO, ...).
int errnoFor(unsigned long error);

} // namespace SerialBackendWin32Errors

} // namespace gyvar
