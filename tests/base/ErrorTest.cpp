/*
 * Checks Error: a default-made one converts to false, with kind None, no code, errno 0 and an
 * empty reason. A table of cases, run by one parameterised test, then fixes reason() and
 * errnoValue() for each way an Error is built.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/Error.h"

using namespace gyvar;

namespace {

TEST(Error, SuccessIsFalseAndEmpty)
{
    const Error ok;
    EXPECT_FALSE(ok);
    EXPECT_EQ(ok.kind, ErrorKind::None);
    EXPECT_FALSE(ok.code);
    EXPECT_EQ(ok.errnoValue(), 0);
    EXPECT_EQ(ok.reason(), "");
}

// What reason() gives for each way an Error can be made: the system's words when there is a code,
// the fixed words of the kinds without one, and nothing for the rest.
struct ReasonCase {
    const char* name;
    Error error;
    std::string reason;
    // The errno mapped back from the code: 0 when there is no code, or when the code's category is
    // not the generic one.
    int errnoValue;
};

class ErrorReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorReason, GivesTheSystemsWords)
{
    const ReasonCase& c = GetParam();
    EXPECT_TRUE(c.error);
    EXPECT_EQ(c.error.reason(), c.reason);
    EXPECT_EQ(c.error.errnoValue(), c.errnoValue);
}

// Each case's name becomes its test name through the last argument. fromErrno with 0 stores no
// code, so its reason is empty. When a code is present, its message is used even for a kind with
// fixed words of its own, as NotPlainFile with EISDIR shows. WrongSize has neither a code nor
// words.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorReason,
    ::testing::Values(
        ReasonCase{"Errno", Error::fromErrno(ErrorKind::OpenFailed, EACCES, "SetActive"),
                   std::generic_category().message(EACCES), EACCES},
        ReasonCase{"ZeroErrnoIsNoCode", Error::fromErrno(ErrorKind::NoPortIndex, 0, "SetActive"), "", 0},
        ReasonCase{"FileSystemCode",
                   Error(ErrorKind::CannotWrite, std::make_error_code(std::errc::no_space_on_device), "x.cfg"),
                   std::generic_category().message(ENOSPC), ENOSPC},
        ReasonCase{"OtherCategoryHasNoErrno",
                   Error(ErrorKind::CannotWrite, std::error_code(5, std::system_category()), "x.cfg"),
                   std::system_category().message(5), 0},
        ReasonCase{"NotPlainFile", Error(ErrorKind::NotPlainFile, {}, "x.cfg"), "not a plain file", 0},
        ReasonCase{"NoDataFolder", Error(ErrorKind::NoDataFolder), "no per-user data folder", 0},
        ReasonCase{"UnreadableWithoutCode", Error(ErrorKind::CannotOpen, {}, "x.cfg"), "cannot be read", 0},
        ReasonCase{"WrongSizeHasNoWords", Error(ErrorKind::WrongSize, {}, "x.cfg"), "", 0},
        ReasonCase{"CodeWinsOverKindWords", Error::fromErrno(ErrorKind::NotPlainFile, EISDIR),
                   std::generic_category().message(EISDIR), EISDIR}),
    [](const ::testing::TestParamInfo<ReasonCase>& c) { return std::string(c.param.name); });

} // namespace
