#pragma once
// One QApplication on the offscreen platform for the whole fuzzing run; Qt's own warnings about
// odd fonts and sizes in the inputs are dropped so that libFuzzer's output stays readable.

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace gyvar::fuzz {

inline void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "gyvar-fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietQt);
        return new QApplication(argc, argv);  // lives for the whole run on purpose
    }();
    return *instance;
}

} // namespace gyvar::fuzz
