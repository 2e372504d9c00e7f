// gyvar-cli as pilots and scripts run it: the real program against virtual units on
// pseudo-terminals. Every run names its port with --port (the machine's own serial ports are never
// tried), reads its settings from a temporary folder, and keeps backups in a temporary data folder.

#include <gtest/gtest.h>

#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/CliExpectedTexts.inc"
#include "cli/CliProcess.h"
#include "record/ConfigFile.h"
#include "sim/VirtualUnit.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace gyvar;
using namespace gyvar::test;
using namespace std::chrono_literals;

namespace {

// The unit's record of the tests: factory values with a few changed, signed and enumerated ones
// among them.
UnitRecord tunedRecord(UnitType type)
{
    UnitRecord r = kFactoryRecord;
    r[kUnitTypeOffset] = static_cast<std::uint8_t>(type);
    r[151] = 0xF6;  // Neutral aileron -10
    r[125] = 2;     // mounted "Rear"
    r[187] = 0xCE;  // gyro sense -50
    r[188] = 3;     // tail delay 9
    r[110] = 20;    // travel below its range: shown as 30
    r[233] = 2;     // RAZO fader mode
    return r;
}

// The tuned record as the window would save it: every value one its pages can show.
UnitRecord savableRecord(UnitType type)
{
    UnitRecord r = tunedRecord(type);
    r[110] = 40;  // travel aileron 40
    return r;
}

class CliTest : public ::testing::Test {
protected:
    // A settings file in a folder of its own; `language` names a language file copied beside it.
    std::string settings(const std::string& language = {}) const
    {
        std::string ini = "[Cfg]\nWriteDelay=1\n[Com]\nReadTimeout=300\n";
        if (!language.empty()) {
            std::filesystem::copy_file(std::filesystem::path(GYVAR_SOURCE_DIR) / "lang" / language, dir.file(language),
                                       std::filesystem::copy_options::overwrite_existing);
            ini += "[Gui]\nLanguage=" + language + "\n";
        }
        return dir.write("gyvar.INI", ini).string();
    }

    CliResult run(std::vector<std::string> args, const std::string& settingsFile = {}) const
    {
        args.insert(args.begin(), {"--settings", settingsFile.empty() ? settings() : settingsFile});
        return CliProcess::Run(args, {"XDG_DATA_HOME=" + data.path().string()});
    }

    std::string cfg(const std::string& name, const UnitRecord& image) const
    {
        const auto path = dir.file(name);
        EXPECT_FALSE(ConfigFile::write(path, image));
        return path.string();
    }

    static UnitRecord readCfg(const std::string& path)
    {
        UnitRecord d{};
        EXPECT_FALSE(ConfigFile::read(path, d)) << path;
        return d;
    }

    std::vector<std::filesystem::path> backups() const
    {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data.path() / "gyvar" / "backups", ec))
            out.push_back(e.path());
        return out;
    }

    TempDir dir;
    TempDir data;
};

// ---- read ------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    UnitType type;
    bool razo;
    const char* typeText;
};

class ReadTest : public CliTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, GivesTheUnitsRecordAsAFile)
{
    VirtualUnit unit(GetParam().type);
    unit.setRecord(tunedRecord(GetParam().type));
    const std::string out = dir.file("unit.cfg").string();
    const CliResult r = run({"read", "--port", unit.devicePath(), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, std::string(GetParam().typeText) + "\n");
    EXPECT_EQ(r.out, "");
    // As the window exports it: header, the list in force, zero elsewhere.
    EXPECT_EQ(readCfg(out), configFileImage(tunedRecord(GetParam().type), GetParam().razo));

    const CliResult toStdout = run({"read", "--port", unit.devicePath()});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    const UnitRecord image = configFileImage(tunedRecord(GetParam().type), GetParam().razo);
    EXPECT_EQ(toStdout.out, std::string(image.bytes.begin(), image.bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Types, ReadTest,
                         ::testing::Values(ReadCase{"Type3A", UnitType::Type3A, false, "3A"},
                                           ReadCase{"Type3D", UnitType::Type3D, false, "3D"},
                                           ReadCase{"Razo", UnitType::Razo, true, "RAZO"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CliTest, SimulatedUnitIsReadFromASecondProcess)
{
    CliProcess sim({"simulate", "--type", "3a"});
    const std::string device = sim.FirstLine(10s);
    ASSERT_FALSE(device.empty());
    const std::string out = dir.file("sim.cfg").string();
    const CliResult r = run({"read", "--port", device, "-o", out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "3A\n");
    UnitRecord expected = kFactoryRecord;
    expected[kUnitTypeOffset] = 2;
    EXPECT_EQ(readCfg(out), configFileImage(expected, false));
    EXPECT_EQ(sim.Stop(SIGINT, 10s), 0);
}

// ---- write -----------------------------------------------------------------------------------

TEST_F(CliTest, WriteThenReadRoundTrips)
{
    VirtualUnit unit(UnitType::Razo);
    const UnitRecord before = unit.record();
    const UnitRecord wanted = configFileImage(savableRecord(UnitType::Razo), true);
    const CliResult w = run({"write", cfg("tuned.cfg", wanted), "--port", unit.devicePath()});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.err.find("Saved and verified.\n"), std::string::npos) << w.err;
    ASSERT_EQ(unit.saves().size(), 1u);
    EXPECT_TRUE(unit.saves()[0].accepted);

    const std::string back = dir.file("back.cfg").string();
    const CliResult r = run({"read", "--port", unit.devicePath(), "-o", back});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readCfg(back), wanted);

    // The unit's record from before the save was kept, as an export of it.
    auto kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readCfg(kept[0].string()), configFileImage(before, true));
    EXPECT_NE(kept[0].filename().string().find("-RAZO.cfg"), std::string::npos) << kept[0];
}

TEST_F(CliTest, SecondWriteKeepsOnlyChangedRecords)
{
    VirtualUnit unit(UnitType::Type3D);
    const std::string file = cfg("tuned.cfg", configFileImage(savableRecord(UnitType::Type3D), false));
    ASSERT_EQ(run({"write", file, "--port", unit.devicePath(), "--no-verify"}).exitCode, 0);
    ASSERT_EQ(run({"write", file, "--port", unit.devicePath(), "--no-verify"}).exitCode, 0);
    ASSERT_EQ(run({"write", file, "--port", unit.devicePath(), "--no-verify"}).exitCode, 0);
    // Factory record, then the tuned one; the third write found the tuned one unchanged.
    EXPECT_EQ(backups().size(), 2u);
}

TEST_F(CliTest, RefusedParameterFailsTheWriteAndIsNamed)
{
    VirtualUnit unit(UnitType::Type3A);
    unit.setRefusedOffset(151);
    const CliResult w = run({"write", cfg("tuned.cfg", configFileImage(savableRecord(UnitType::Type3A), false)), "--port",
                             unit.devicePath()});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_NE(w.err.find("gyvar-cli: the unit did not take every value: Servo / Neutral / Aileron: sent -10, unit "
                         "holds 0.\n"),
              std::string::npos)
        << w.err;
}

// A file of 256 bytes 0xFF: the pages could show almost none of it. Refused, one line per value,
// and the unit gets not a single byte.
TEST_F(CliTest, FileTheWindowCannotShowIsRefusedAndNothingIsSent)
{
    VirtualUnit unit(UnitType::Razo);
    const std::string file = dir.write("ones.cfg", std::string(256, '\xFF')).string();
    const CliResult w = run({"write", file, "--port", unit.devicePath()});
    EXPECT_EQ(w.exitCode, 4) << w.err;
    EXPECT_EQ(unit.received().size(), 0u);
    EXPECT_EQ(unit.saves().size(), 0u);
    EXPECT_TRUE(backups().empty());
    for (const char* line :
         {"gyvar-cli: Mounting / Mounting orientation: 255 in the file, allowed 0..3\n",
          "gyvar-cli: Mounting / Swashplate: 255 in the file, allowed 0..4\n",
          "gyvar-cli: Control / Travel / Aileron: -1 (byte 255) in the file, allowed 30..125\n",
          "gyvar-cli: Servo / Reverse: 255 in the file, allowed bits 0x01 0x02 0x04 0x08 0x20\n",
          "gyvar-cli: Tail Gyro / Expert settings / Tail delay: 13 (byte 255) in the file, allowed 2..10\n"})
        EXPECT_NE(w.err.find(line), std::string::npos) << line << "in\n" << w.err;
    // The signed trims read -1, which their track bars show: not named.
    EXPECT_EQ(w.err.find("Neutral / Aileron"), std::string::npos) << w.err;
    // One line per value the pages cannot show (26 in the base list), then the verdict.
    EXPECT_EQ(std::count(w.err.begin(), w.err.end(), '\n'), 26) << w.err;
    EXPECT_NE(w.err.find("gyvar-cli: " + file + ": the window cannot show these values; nothing was sent"),
              std::string::npos)
        << w.err;
}

// A file exported without RAZO mode holds 0 at the withdraw rate, below the 2 a RAZO unit allows:
// refused once the unit says it is a RAZO, before anything is saved.
TEST_F(CliTest, FileWithoutRazoPartIsRefusedByARazoUnit)
{
    VirtualUnit unit(UnitType::Razo);
    const std::string file = cfg("base.cfg", configFileImage(savableRecord(UnitType::Type3D), false));
    const CliResult w = run({"write", file, "--port", unit.devicePath()});
    EXPECT_EQ(w.exitCode, 4) << w.err;
    EXPECT_EQ(w.err, "gyvar-cli: RAZO / RAZO settings / Withdraw rate: 0 in the file, allowed 2..10\n"
                     "gyvar-cli: " + file + ": the window cannot show this value; nothing was sent (--clamp sends "
                     "what the window would send)\n");
    EXPECT_EQ(unit.saves().size(), 0u);

    // The same file on a 3D unit: the RAZO part is not sent, nothing to refuse.
    VirtualUnit base(UnitType::Type3D);
    const CliResult ok = run({"write", file, "--port", base.devicePath(), "--no-verify"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

// --clamp sends what the window would send: the file shown on the pages over the unit's record,
// then written back. Each value changed is listed, and the check compares with what was sent.
TEST_F(CliTest, ClampSendsWhatTheWindowWouldSend)
{
    VirtualUnit unit(UnitType::Razo);
    UnitRecord held = kFactoryRecord;
    held[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Razo);
    held[125] = 2;  // the group shows "Rear" before the file comes
    unit.setRecord(held);
    UnitRecord file = configFileImage(savableRecord(UnitType::Razo), true);
    file[125] = 9;    // no such orientation: the group stays as it was
    file[110] = 20;   // travel below its range
    file[239] = 0;    // withdraw rate below its range
    file[123] = 0xFF; // servo reverse with bits no switch has
    const CliResult w = run({"write", cfg("f.cfg", file), "--port", unit.devicePath(), "--clamp"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.err.find("Changed: Mounting / Mounting orientation: 9 in the file, sent 2\n"
                         "Changed: Control / Travel / Aileron: 20 in the file, sent 30\n"
                         "Changed: Servo / Reverse: 255 in the file, sent 47\n"
                         "Changed: RAZO / RAZO settings / Withdraw rate: 0 in the file, sent 2\n"),
              std::string::npos)
        << w.err;
    EXPECT_NE(w.err.find("Saved and verified.\n"), std::string::npos) << w.err;
    UnitRecord expected = file;
    expected[125] = 2;
    expected[110] = 30;
    expected[239] = 2;
    expected[123] = 0x2F;
    const UnitRecord now = unit.record();
    for (const std::uint8_t offset : RazoParamList) EXPECT_EQ(now[offset], expected[offset]) << int(offset);
}

// ---- no cable, no answer -----------------------------------------------------------------------

enum class Fault { NoDevice, SilentCable, NoRecord, StuckHandshake, CablePulled };

struct FaultCase {
    const char* name;
    Fault fault;
    const char* command;
    const char* message;  // the start of stderr
};

constexpr std::chrono::seconds kFaultBound{20};
static_assert(kFaultBound < CliProcess::kWatchdog);

class FaultTest : public CliTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsWithCodeThreeAndAMessage)
{
    VirtualUnit unit(UnitType::Type3D);
    std::string device = unit.devicePath();
    switch (GetParam().fault) {
    case Fault::NoDevice: device = dir.file("no-such-port").string(); break;
    case Fault::SilentCable: unit.setProbeReply(ProbeReply::Silent); break;
    case Fault::NoRecord: unit.setRecordDataBytes(511); break;
    case Fault::StuckHandshake: unit.setChatterAfterStop(true); break;
    case Fault::CablePulled: unit.unplug(); break;
    }
    std::vector<std::string> args{GetParam().command};
    if (std::string(GetParam().command) == "write") args.push_back(cfg("f.cfg", kFactoryRecord));
    if (std::string(GetParam().command) == "diff") args.insert(args.end(), {"unit:", cfg("f.cfg", kFactoryRecord)});
    args.insert(args.end(), {"--port", device});
    const CliResult r = run(args);
    EXPECT_FALSE(r.timedOut);
    // Each fault is met within a few read time-outs (300 ms here) and the write stall limit: the
    // program gives up on its own, long before the watchdog ends it. The bound is wide, for a
    // loaded machine; a wait that does not end on its own is what it catches.
    EXPECT_LT(r.elapsed, kFaultBound) << r.elapsed.count() << " ms";
    EXPECT_EQ(r.exitCode, 3) << r.err;
    // One line says what went wrong, and it is the last (a backup made before may be reported).
    const auto at = r.err.find("gyvar-cli: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string expected = std::string("gyvar-cli: ") + GetParam().message;
    EXPECT_EQ(r.err.compare(at, expected.size(), expected), 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin() + static_cast<std::ptrdiff_t>(at), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"PortPointsNowhere", Fault::NoDevice, "read", "VOQ Link Line not found. "},
        FaultCase{"SilentCable", Fault::SilentCable, "read", "VOQ Link Line not found."},
        // The pulled cable's device name is free again, and a test running beside may be given it
        // for a terminal of its own; then the name opens and stays silent, and no reason follows.
        FaultCase{"PulledCable", Fault::CablePulled, "diff", "VOQ Link Line not found."},
        FaultCase{"NoRecord", Fault::NoRecord, "read", ""},
        FaultCase{"StuckHandshake", Fault::StuckHandshake, "write", "The unit did not answer. Nothing was saved."}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- files -----------------------------------------------------------------------------------

struct FileCase {
    const char* name;
    std::size_t size;  // 0: no file at all
    const char* message;
};

class FileErrorTest : public CliTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileErrorTest, EndsWithCodeFour)
{
    const auto path = dir.file("bad.cfg");
    if (GetParam().size > 0) dir.write("bad.cfg", std::string(GetParam().size, '\x01'));
    const std::string good = cfg("good.cfg", kFactoryRecord);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", path.string()}, {"diff", good, path.string()},
          {"write", path.string(), "--port", dir.file("unused").string()}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 4) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "gyvar-cli: " + path.string() + ": " + GetParam().message + "\n") << args[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileErrorTest,
    ::testing::Values(FileCase{"TooShort", 255, "File format error! (a configuration file has 256 bytes)"},
                      FileCase{"TooLong", 257, "File format error! (a configuration file has 256 bytes)"},
                      FileCase{"Missing", 0, "Cannot read the file: No such file or directory"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- show and diff -----------------------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* language;  // empty: built-in English
    const char* show;
    const char* diff;
};

class TextTest : public CliTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, ShowAndDiffGiveExactOutput)
{
    const std::string ini = settings(GetParam().language);
    const std::string tuned = cfg("tuned.cfg", configFileImage(tunedRecord(UnitType::Razo), true));
    const CliResult show = run({"show", tuned}, ini);
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.out, GetParam().show);

    const std::string factory = cfg("factory.cfg", configFileImage(kFactoryRecord, false));
    const CliResult diff = run({"diff", factory, tuned}, ini);
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    EXPECT_EQ(diff.out, GetParam().diff);
    EXPECT_EQ(diff.err, "");

    const CliResult same = run({"diff", tuned, tuned}, ini);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

INSTANTIATE_TEST_SUITE_P(Languages, TextTest,
                         ::testing::Values(TextCase{"English", "", kShowEnglish, kDiffEnglish},
                                           TextCase{"German", "gyvar-deu.lng", kShowGerman, kDiffGerman}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CliTest, JsonNamesParametersAndGivesNumbers)
{
    const std::string tuned = cfg("tuned.cfg", configFileImage(tunedRecord(UnitType::Type3A), false));
    const CliResult show = run({"show", tuned, "--json"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["format"], 1);
    EXPECT_EQ(j["razo"], false);
    ASSERT_EQ(j["parameters"].size(), 32u);
    const auto find = [&](const nlohmann::json& list, const char* name) {
        for (const auto& p : list)
            if (p["name"] == name) return p;
        return nlohmann::json();
    };
    const auto trim = find(j["parameters"], "TrimAil");
    EXPECT_EQ(trim["offset"], 151);
    EXPECT_EQ(trim["page"], "Servo");
    EXPECT_EQ(trim["raw"], 0xF6);
    EXPECT_EQ(trim["value"], -10);
    EXPECT_EQ(trim["text"], "-10");
    EXPECT_EQ(find(j["parameters"], "TravelAil")["value"], 30);
    EXPECT_EQ(find(j["parameters"], "HaltDelay")["value"], 9);
    EXPECT_EQ(find(j["parameters"], "Orientation")["value"], 2);
    EXPECT_EQ(find(j["parameters"], "Orientation")["text"], "Rear");

    const CliResult diff = run({"diff", cfg("f.cfg", configFileImage(kFactoryRecord, false)), tuned, "--json"});
    EXPECT_EQ(diff.exitCode, 1);
    const auto d = nlohmann::json::parse(diff.out);
    const auto gyro = find(d["differences"], "GyroSense");
    EXPECT_EQ(gyro["a"]["value"], 70);
    EXPECT_EQ(gyro["b"]["value"], -50);
    EXPECT_EQ(gyro["b"]["raw"], 0xCE);
}

TEST_F(CliTest, DiffAgainstTheUnit)
{
    VirtualUnit unit(UnitType::Type3A);
    unit.setRecord(tunedRecord(UnitType::Type3A));
    const std::string factory = cfg("factory.cfg", configFileImage(kFactoryRecord, false));
    const CliResult r = run({"diff", "unit:", factory, "--port", unit.devicePath()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "Servo / Neutral / Aileron: -10 -> 0\n"
                     "Mounting / Mounting orientation: Rear -> Front\n"
                     "Control / Travel / Aileron: 20 (outside 30..125) -> 100\n"
                     "Tail Gyro / Gyro sense: -50 -> 70\n"
                     "Tail Gyro / Expert settings / Tail delay: 9 -> 6\n");
}

// ---- the command line itself ---------------------------------------------------------------------

TEST_F(CliTest, UsageErrorsEndWithCodeTwo)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"frobnicate"}, {"show"}, {"diff", "a.cfg"}, {"simulate", "--type", "4X"},
          {"read", "--bogus"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
        EXPECT_EQ(r.err.rfind("gyvar-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(CliTest, HelpAndVersionNeedNoSettingsAndNoDisplay)
{
    const std::vector<std::string> bare{"HOME=" + dir.path().string(), "DISPLAY=", "WAYLAND_DISPLAY=",
                                        "XDG_DATA_HOME="};
    const CliResult help = CliProcess::Run({"--help"}, bare);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* part :
         {"Usage: gyvar-cli", "Exit codes:", "3  no cable or no answer", "5  unexpected error", "JSON", "simulate"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const CliResult version = CliProcess::Run({"--version"}, bare);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("gyvar-cli ", 0), 0u) << version.out;
}

// Each failure its own exit code and one line on stderr: the codes scripts rely on.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    enum class Settings { Good, Missing, Folder } settings;
    int code;
    const char* message;  // the start of stderr after "gyvar-cli: "; SETTINGS stands for the file's path
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitCodeTest : public CliTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodeTest, CodeAndMessage)
{
    const ExitCase& c = GetParam();
    std::string ini = settings();
    if (c.settings == ExitCase::Settings::Missing) ini = dir.file("no-such.INI").string();
    if (c.settings == ExitCase::Settings::Folder) {
        ini = dir.file("folder.INI").string();
        std::filesystem::create_directory(ini);
    }
    std::vector<std::string> args = c.args;
    for (auto& a : args)
        if (a == "FILE") a = cfg("f.cfg", kFactoryRecord);
    const CliResult r = run(args, ini);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    std::string expected = std::string("gyvar-cli: ") + c.message;
    if (const auto at = expected.find("SETTINGS"); at != std::string::npos) expected.replace(at, 8, ini);
    EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExitCodeTest,
    ::testing::Values(
        ExitCase{"MissingSettingsForShow", {"show", "FILE"}, ExitCase::Settings::Missing, 4,
                 "SETTINGS: the settings file cannot be read: no such file\n"},
        ExitCase{"MissingSettingsForWrite", {"write", "FILE", "--port", "/dev/gyvar-none"}, ExitCase::Settings::Missing, 4,
                 "SETTINGS: the settings file cannot be read: no such file\n"},
        ExitCase{"SettingsThatIsAFolder", {"ports", "--port", "/dev/gyvar-none"}, ExitCase::Settings::Folder, 4,
                 "SETTINGS: the settings file cannot be read: not a plain file\n"},
        // A device name that is no UTF-8 cannot go into JSON: nothing the program expects, and
        // certainly no missing cable.
        ExitCase{"UnexpectedError", {"ports", "--json", "--port", "/dev/gyvar-\xFF"}, ExitCase::Settings::Good, 5,
                 "unexpected error: "}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(CliTest, PortsListsOnlyThePortsGiven)
{
    VirtualUnit unit;
    const std::string missing = dir.file("gone").string();
    const CliResult r = run({"ports", "--port", unit.devicePath(), "--port", missing});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1 " + unit.devicePath() + ": can be opened\n2 " + missing + ": no such device\n");
    const CliResult j = run({"ports", "--port", unit.devicePath(), "--json"});
    const auto list = nlohmann::json::parse(j.out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["device"], unit.devicePath());
    EXPECT_EQ(list[0]["usable"], true);
    EXPECT_EQ(unit.probesAnswered(), 0u);  // listing sends nothing
}

// A serial device another program holds is listed as in use, with the holder, and not opened.
TEST_F(CliTest, PortsNamesTheHolderOfADeviceInUse)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    ::tcgetattr(slave, &before);
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::close(ready[0]);
        ::close(release[1]);
        char c = 1;
        [[maybe_unused]] auto w = ::write(ready[1], &c, 1);
        [[maybe_unused]] auto r = ::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(slave);
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const CliResult r = run({"ports", "--port", name});
    ::close(release[1]);
    ::waitpid(child, nullptr, 0);
    termios after{};
    ::tcgetattr(master, &after);
    ::close(ready[0]);
    ::close(master);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string("1 ") + name + ": in use by ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("(" + std::to_string(child) + ")"), std::string::npos) << r.out;
    EXPECT_EQ(after.c_lflag, before.c_lflag);  // never made raw
}

} // namespace
