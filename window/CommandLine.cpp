/*
 * Turns the program's arguments into a CommandLine. The options are declared on a
 * QCommandLineParser, and a bare --simulate is rewritten before parsing. The results fill
 * AppOptions and the simulate and template fields. Any outcome that must end the program at once
 * sets exitNow with the text to print: errors use exit code 2, help and version 0.
 */
#include "window/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace gyvar {

CommandLine CommandLine::parse(const QStringList& arguments, const QString& executable)
{
    CommandLine out;
    // As UTF-16: on Windows a path built from narrow text is read in the ANSI code page.
    out.app.executable = std::filesystem::path(executable.toStdU16String());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gyvar: configuration tool for the flybarless stabiliser unit of RC helicopters."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Try DEVICE first when looking for the link cable (COM1, then "
                                                 "COM2, ... in order given). Repeatable."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption onlyPorts(QStringLiteral("only-ports"),
                                       QStringLiteral("Try only the devices named by --port, --simulate and "
                                                      "GYVAR_PORTS, never the system's own serial ports (with "
                                                      "none named, the scan tries nothing)."));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual unit of TYPE (3A, 3D or RAZO; RAZO when no "
                                                     "type is given) and try it first."),
                                      QStringLiteral("TYPE"));
    const QCommandLineOption langTemplate(QStringLiteral("lang-template"),
                                          QStringLiteral("Print a complete language file with the built-in English "
                                                         "texts and end."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(port);
    parser.addOption(onlyPorts);
    parser.addOption(simulate);
    parser.addOption(langTemplate);

    // "--simulate" alone means a RAZO unit, so every page shows.
    QStringList args = arguments;
    // Only the bare word is rewritten, because the option takes a value and the parser would
    // refuse it without one. A value must therefore be joined with '=': '--simulate 3D' becomes
    // '--simulate=RAZO 3D', and '3D' is then refused as an unexpected argument.
    for (QString& a : args)
        if (a == QLatin1String("--simulate")) a = QStringLiteral("--simulate=RAZO");

    // Parse errors such as an unknown option end with the parser's own message and exit code 2.
    if (!parser.parse(args)) {
        out.exitNow = true;
        out.exitCode = 2;
        out.output = parser.errorText() + QLatin1Char('\n');
        return out;
    }
    // Help is checked before version, so with both given only the help is printed; neither changes
    // exitCode from 0.
    if (parser.isSet(help)) {
        out.exitNow = true;
        out.output = parser.helpText();
        return out;
    }
    if (parser.isSet(version)) {
        out.exitNow = true;
        out.output = QStringLiteral("Gyvar %1\n").arg(QStringLiteral(GYVAR_VERSION));
        return out;
    }
    // Repeated --port values keep the order given, and that is the order in which they are tried.
    for (const QString& p : parser.values(port)) out.app.firstPorts.push_back(p.toStdString());
    out.app.systemPorts = !parser.isSet(onlyPorts);
    if (parser.isSet(simulate)) {
        // The type is compared in upper case, so 'razo' is accepted and stored as 'RAZO', while
        // the error repeats the value as it was typed.
        const QString type = parser.value(simulate).toUpper();
        if (type != QLatin1String("3A") && type != QLatin1String("3D") && type != QLatin1String("RAZO")) {
            out.exitNow = true;
            out.exitCode = 2;
            out.output = QStringLiteral("Unknown unit type '%1': use 3A, 3D or RAZO.\n").arg(parser.value(simulate));
            return out;
        }
        out.simulate = type;
    }
    out.langTemplate = parser.isSet(langTemplate);
    // Positional arguments are checked last: the other fields are already filled, but exitNow with
    // code 2 still ends the program.
    if (!parser.positionalArguments().isEmpty()) {
        out.exitNow = true;
        out.exitCode = 2;
        out.output = QStringLiteral("Unexpected argument: %1\n").arg(parser.positionalArguments().first());
    }
    return out;
}

} // namespace gyvar
