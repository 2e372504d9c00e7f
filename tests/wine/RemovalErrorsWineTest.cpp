// The answers USB serial drivers give once the cable is pulled count as removal (the link then
// ends quietly), everything else as a fault. Through Wine only the pseudo-terminal's hang-up can be
// produced, so the drivers' codes are checked here one by one.

#include <gtest/gtest.h>

#include <cerrno>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "link/SerialBackendWin32.h"

namespace SerialBackendWin32Errors = gyvar::SerialBackendWin32Errors;

namespace {

struct ErrorCase {
    unsigned long error;
    bool removal;
    int errnoValue;
};

class RemovalErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RemovalErrors, SortedAsTheDriversMeanThem)
{
    EXPECT_EQ(SerialBackendWin32Errors::isRemoval(GetParam().error), GetParam().removal) << GetParam().error;
    EXPECT_EQ(SerialBackendWin32Errors::errnoFor(GetParam().error), GetParam().errnoValue) << GetParam().error;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RemovalErrors,
    ::testing::Values(ErrorCase{ERROR_DEVICE_NOT_CONNECTED, true, ENODEV},  // FTDI, usbser.sys
                      ErrorCase{ERROR_DEVICE_REMOVED, true, ENODEV},
                      ErrorCase{ERROR_GEN_FAILURE, true, ENODEV},           // CP210x, CH340
                      ErrorCase{ERROR_BAD_COMMAND, true, ENODEV},           // Prolific
                      ErrorCase{ERROR_NOT_READY, true, ENODEV},
                      ErrorCase{ERROR_DEV_NOT_EXIST, true, ENODEV},
                      ErrorCase{433, true, ENODEV},                         // ERROR_NO_SUCH_DEVICE
                      ErrorCase{ERROR_ACCESS_DENIED, true, EBUSY},          // on an open handle only
                      ErrorCase{ERROR_OPERATION_ABORTED, true, EIO},
                      ErrorCase{ERROR_FILE_NOT_FOUND, false, ENOENT},
                      ErrorCase{ERROR_INVALID_PARAMETER, false, EINVAL},
                      ErrorCase{ERROR_INVALID_HANDLE, false, EBADF},
                      ErrorCase{ERROR_SEM_TIMEOUT, false, ETIMEDOUT},
                      ErrorCase{ERROR_INVALID_FUNCTION, false, ENOTTY}));

} // namespace
