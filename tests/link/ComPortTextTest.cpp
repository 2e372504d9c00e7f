/*
 * Checks that comPortText turns an Error, made of a kind, an errno and the name of an operation,
 * into the fixed message CComPort throws. Kinds tied to a system call give
 * "CComPort:<operation>.<call> failed!", for example SetByteSize with SetLineFailed gives the
 * SetCommState text. Success, a removed device and the file kinds give an empty string.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "link/ComPortText.h"

using namespace gyvar;

namespace {

// Every kind with the operation it comes with, and the text the pilot has always read for it. The
// system's error number never shows in the text.
struct TextCase {
    // Used as the test name suffix.
    const char* name;
    ErrorKind kind;
    // The operation name put into the text; the file kinds use a file name here.
    const char* what;
    // The expected text; empty means the kind has no message.
    const char* text;
};

class ComPortTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ComPortTextTest, MadeFromKindAndOperation)
{
    const TextCase& c = GetParam();
    // Built without an errno.
    EXPECT_EQ(comPortText(Error(c.kind, {}, c.what)), c.text);
    // Built again with EIO; the text must come out the same, which shows the error number never
    // reaches it.
    EXPECT_EQ(comPortText(Error::fromErrno(c.kind, EIO, c.what)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ComPortTextTest,
    ::testing::Values(
        TextCase{"NoPortIndex", ErrorKind::NoPortIndex, "SetActive", "CComPort: no port index!"},
        TextCase{"OpenFailed", ErrorKind::OpenFailed, "SetActive", "CComPort: open failed!"},
        TextCase{"NotActiveSetter", ErrorKind::NotActive, "SetBaudrate", "CComPort:not active,SetBaudrate failed!"},
        TextCase{"NotActiveRead", ErrorKind::NotActive, "Read", "CComPort:not active,Read failed!"},
        TextCase{"GetLineOnOpen", ErrorKind::GetLineFailed, "SetActive", "CComPort:SetActive.GetCommState failed!"},
        TextCase{"GetLine", ErrorKind::GetLineFailed, "SetParity", "CComPort:SetParity.GetCommState failed!"},
        TextCase{"SetLine", ErrorKind::SetLineFailed, "SetByteSize", "CComPort:SetByteSize.SetCommState failed!"},
        TextCase{"GetTimeouts", ErrorKind::GetTimeoutsFailed, "SetReadTimeouts",
                 "CComPort:SetReadTimeouts.GetCommTimeouts failed!"},
        TextCase{"SetTimeouts", ErrorKind::SetTimeoutsFailed, "SetWriteTimeouts",
                 "CComPort:SetWriteTimeouts.SetCommTimeouts failed!"},
        TextCase{"Purge", ErrorKind::PurgeFailed, "Purge", "CComPort:Purge.PurgeComm failed!"},
        TextCase{"Read", ErrorKind::ReadFailed, "Read", "CComPort:Read.ReadFile failed!"},
        TextCase{"Write", ErrorKind::WriteFailed, "Write", "CComPort:Write.WriteFile failed!"},
        // No text: success, a pulled cable (not a fault) and the files' kinds.
        TextCase{"None", ErrorKind::None, "", ""},
        TextCase{"DeviceRemoved", ErrorKind::DeviceRemoved, "Read", ""},
        TextCase{"WrongSize", ErrorKind::WrongSize, "x.cfg", ""},
        TextCase{"NotPlainFile", ErrorKind::NotPlainFile, "x.cfg", ""},
        TextCase{"CannotLookUp", ErrorKind::CannotLookUp, "x.cfg", ""},
        TextCase{"CannotOpen", ErrorKind::CannotOpen, "x.cfg", ""},
        TextCase{"CannotWrite", ErrorKind::CannotWrite, "x.cfg", ""},
        TextCase{"NoDataFolder", ErrorKind::NoDataFolder, "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& c) { return std::string(c.param.name); });

} // namespace
