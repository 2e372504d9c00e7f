#pragma once
// The program's command line: where to look for the cable first, the built-in virtual unit, and
// the language template for translators.

#include <QString>
#include <QStringList>
#include <optional>

#include "window/AppOptions.h"

namespace gyvar {

struct CommandLine {
    AppOptions app;
    std::optional<QString> simulate;  // "3A", "3D" or "RAZO"
    bool langTemplate = false;
    bool exitNow = false;             // --help, --version or an error: print `output` and end
    int exitCode = 0;
    QString output;

    static CommandLine parse(const QStringList& arguments, const QString& executable);
};

} // namespace gyvar
