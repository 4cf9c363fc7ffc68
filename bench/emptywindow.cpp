// The yardsticks of the start-up benchmark: an empty Qt Widgets window with
// the main window's client area (622 x 396), shown and left to the event loop.
// With "--label" it shows one caption in the main window's font, which is
// what any window with text pays for starting the font system.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.resize(622, 396);
    if (label) {
        QFont font(QStringLiteral("Times New Roman"));
        font.setStyleHint(QFont::Serif);
        font.setPixelSize(15);
        font.setBold(true);
        auto* caption = new QLabel(QStringLiteral("Wind Direction:"), &window);
        caption->setFont(font);
        caption->move(16, 16);
        caption->adjustSize();
    }
    window.show();
    return app.exec();
}
