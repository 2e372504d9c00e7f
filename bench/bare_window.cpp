// A bare Qt window of the main window's size titled "Bare": the start of any Qt Widgets program,
// for comparison with Gyvar's own start (scripts/windows-flavour.sh measures both under Wine).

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
