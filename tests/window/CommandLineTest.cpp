/*
 * Checks how CommandLine::parse turns launch arguments into a result: the ports named with --port,
 * whether the scan also covers the system's own ports, the optional simulated unit type, and the
 * exit flag, exit code and text for help, version and bad input. Every test goes through the local
 * parse helper, which supplies the program name and a fixed executable path, so the case tables
 * list only the options.
 */
#include <gtest/gtest.h>

#include "window/CommandLine.h"

using gyvar::CommandLine;

namespace {

CommandLine parse(QStringList args)
{
    // A real argument list starts with the program name, so one is put in front and the test lists
    // can hold options alone.
    args.prepend(QStringLiteral("gyvar"));
    // The fixed executable path must come back unchanged in app.executable, as PortsKeepTheirOrder
    // checks.
    return CommandLine::parse(args, QStringLiteral("/opt/gyvar/gyvar"));
}

TEST(CommandLine, PortsKeepTheirOrder)
{
    // The spaced form and the "=" form are mixed to show that both land in one list, in
    // command-line order.
    const auto c = parse({"--port", "/dev/ttyUSB1", "--port=/dev/ttyACM0"});
    ASSERT_FALSE(c.exitNow);
    EXPECT_EQ(c.app.firstPorts, (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyACM0"}));
    EXPECT_EQ(c.app.executable, std::filesystem::path("/opt/gyvar/gyvar"));
    // Without --simulate the optional stays empty rather than holding a default type.
    EXPECT_FALSE(c.simulate.has_value());
}

TEST(CommandLine, OnlyPortsKeepsTheScanOffTheSystemsPorts)
{
    struct Case {
        QStringList args;
        bool systemPorts;
        std::vector<std::string> ports;
    };
    // Each row gives the arguments, the expected systemPorts and the expected ports: --only-ports
    // clears systemPorts wherever it stands, keeps the --port values, and a --simulate beside it
    // does not end parsing.
    const Case cases[] = {
        {{}, true, {}},
        {{"--port", "/dev/pts/7"}, true, {"/dev/pts/7"}},
        {{"--only-ports"}, false, {}},
        {{"--only-ports", "--port", "/dev/pts/7"}, false, {"/dev/pts/7"}},
        {{"--port=/dev/pts/7", "--only-ports", "--simulate"}, false, {"/dev/pts/7"}},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        // The joined arguments tag each failure with the case that caused it.
        ASSERT_FALSE(r.exitNow) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.app.systemPorts, c.systemPorts) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.app.firstPorts, c.ports) << c.args.join(' ').toStdString();
    }
    // The option must also be listed in the help text.
    EXPECT_TRUE(parse({"--help"}).output.contains("--only-ports"));
}

TEST(CommandLine, SimulateTypes)
{
    struct Case {
        QStringList args;
        std::optional<QString> type;
        bool error;
    };
    // A bare --simulate gives RAZO, a known type is matched without regard to case and comes back
    // upper-case ("3a" gives "3A"), and an unknown one ends at once.
    const Case cases[] = {
        {{"--simulate"}, QStringLiteral("RAZO"), false},
        {{"--simulate=3a"}, QStringLiteral("3A"), false},
        {{"--simulate=3D"}, QStringLiteral("3D"), false},
        {{"--simulate=RAZO"}, QStringLiteral("RAZO"), false},
        {{"--simulate=X9"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        EXPECT_EQ(r.exitNow, c.error) << c.args.join(' ').toStdString();
        // The type is compared only when parsing carried on; an error case must instead give exit
        // code 2.
        if (!c.error) EXPECT_EQ(r.simulate, c.type);
        else EXPECT_EQ(r.exitCode, 2);
    }
}

TEST(CommandLine, HelpVersionAndMistakesEndAtOnce)
{
    // Help and version both end at once; help exits with code 0 and names the options, and the
    // version text starts with the product name.
    EXPECT_TRUE(parse({"--help"}).output.contains("--port"));
    EXPECT_EQ(parse({"--help"}).exitCode, 0);
    EXPECT_TRUE(parse({"--version"}).output.startsWith("Gyvar "));
    const auto bad = parse({"--nonsense"});
    EXPECT_TRUE(bad.exitNow);
    EXPECT_EQ(bad.exitCode, 2);
    // A stray positional argument is refused just as an unknown option is.
    EXPECT_TRUE(parse({"stray"}).exitNow);
    // --lang-template only raises its own flag; this test does not check whether the program then
    // ends.
    EXPECT_TRUE(parse({"--lang-template"}).langTemplate);
}

} // namespace
