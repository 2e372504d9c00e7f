// The yardstick for the start-up figure: the least a Qt Widgets program does to put a window on
// the screen (application, one top-level widget of the main window's size titled "Bare", shown,
// event loop). bench/start_window.sh times it beside Gyvar on Linux, scripts/windows-flavour.sh
// under Wine.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(784, 576);
    window.show();
    return app.exec();
}
