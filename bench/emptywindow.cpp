// The yardstick of the start-up benchmark: an empty Qt Widgets window with
// the main window's client area (622 x 396), shown and left to the event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.resize(622, 396);
    window.show();
    return app.exec();
}
