// The yardstick of the start-up benchmark that the main window is held to:
// the main window's controls written the plain Qt way, with no logic behind
// them. A QMainWindow of the same client size (622 x 396) and font, with the
// same captions, bevels, edits, editable choice boxes, grid, buttons and
// menus at the same places, shown and left to the event loop.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The frame has no layout to keep it in place: x and y count from the parent's top left corner.
// Siblings created later are stacked above it, so a bevel has to be added before the captions and
// fields that lie on it.
void AddBevel(QWidget* parent, int x, int y, int w, int h, QFrame::Shadow shadow)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameStyle(QFrame::Panel | shadow);
    bevel->setGeometry(x, y, w, h);
}

// The size is taken once, from the font the label inherits at that moment; a font set on the
// window later would leave the label at its old size.
void AddLabel(QWidget* parent, int x, int y, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->move(x, y);
    label->adjustSize();
}

QLineEdit* AddEdit(QWidget* parent, int x, int y, int w, int h, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, w, h);
    edit->setMaxLength(maxLength);
    return edit;
}

// An editable box carries a line edit of its own inside, which adds to what start-up has to build.
// The list stays empty.
QComboBox* AddChoiceBox(QWidget* parent, int x, int y, bool enabled)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setGeometry(x, y, 161, 25);
    combo->setEnabled(enabled);
    return combo;
}

// An entry with an empty text becomes a separator and its shortcut is ignored; an empty key
// sequence leaves the action without a shortcut. No action is connected to anything.
void AddMenu(QMenuBar* bar, const QString& title, const QList<std::pair<QString, QKeySequence>>& actions)
{
    QMenu* menu = bar->addMenu(title);
    for (const auto& [text, shortcut] : actions) {
        if (text.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(text)->setShortcut(shortcut);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the first widget, and is declared before the window so that it also
    // outlives it.
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Same controls"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(15);
    font.setBold(true);
    // Set before any child exists, so that the labels measure themselves in this font.
    window.setFont(font);

    auto* s = new QWidget(&window);
    window.setCentralWidget(s);
    AddBevel(s, 8, 8, 297, 225, QFrame::Raised);
    AddLabel(s, 16, 16, QStringLiteral("Wind Direction:"));
    AddLabel(s, 16, 48, QStringLiteral("Course Type:"));
    AddLabel(s, 16, 80, QStringLiteral("Reference-buoy:"));
    AddLabel(s, 16, 112, QStringLiteral("Length (M):"));
    AddLabel(s, 16, 144, QStringLiteral("Position of reference-buoy:"));
    AddLabel(s, 32, 168, QStringLiteral("Lattitude:"));
    AddLabel(s, 32, 200, QStringLiteral("Longtitude:"));
    AddBevel(s, 312, 8, 305, 225, QFrame::Raised);
    // Nested in the raised bevel with 8 pixels free at the left, right and bottom (320 + 289 = 609
    // against 312 + 305 = 617); the 32 above leave room for the caption.
    AddBevel(s, 320, 40, 289, 185, QFrame::Sunken);
    AddLabel(s, 328, 16, QStringLiteral("Course Layout:"));
    AddBevel(s, 8, 240, 105, 129, QFrame::Raised);

    // A copy, so the family and bold stay and only the wind field gets the larger size.
    QFont windFont = font;
    windFont.setPixelSize(16);
    AddEdit(s, 128, 16, 49, 27, 3)->setFont(windFont);
    AddChoiceBox(s, 128, 48, true);
    AddChoiceBox(s, 128, 80, false);
    AddChoiceBox(s, 128, 112, false);
    AddEdit(s, 128, 168, 121, 25, 14)->setPlaceholderText(QStringLiteral("55.40,123 N"));
    AddEdit(s, 128, 200, 121, 25, 14)->setPlaceholderText(QStringLiteral("009.05,120 E"));

    auto* grid = new QTableWidget(1, 3, s);
    grid->setGeometry(120, 240, 497, 129);
    grid->verticalHeader()->hide();
    for (int c = 0; c < 3; ++c) {
        // Without an item of its own a column would show its number as heading; the table owns the
        // items.
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        // 3 x 157 = 471 of the 497 pixels, so the columns fit without scrolling sideways.
        grid->setColumnWidth(c, 157);
    }

    auto* undo = new QPushButton(QStringLiteral("Undo"), s);
    undo->setGeometry(16, 264, 81, 33);
    undo->setEnabled(false);
    auto* calculate = new QPushButton(QStringLiteral("Calculate"), s);
    calculate->setGeometry(16, 312, 81, 33);

    QMenuBar* bar = window.menuBar();
    AddMenu(bar, QStringLiteral("&File"),
            {{QStringLiteral("&Export positions..."), QKeySequence(Qt::CTRL | Qt::Key_E)},
             {QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P)},
             {QStringLiteral("Save as P&DF..."), {}},
             {QStringLiteral("Crib &sheet..."), {}},
             {QString(), {}},
             {QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q)}});
    AddMenu(bar, QStringLiteral("&Options"),
            {{QStringLiteral("&Show options"), {}}, {QStringLiteral("&Add / Remove Course"), {}}});
    AddMenu(bar, QStringLiteral("&Navigation"),
            {{QStringLiteral("&GPS..."), {}},
             {QStringLiteral("&Reference position from GPS"), QKeySequence(Qt::CTRL | Qt::Key_G)},
             {QStringLiteral("&Steer to buoys..."), {}}});
    AddMenu(bar, QStringLiteral("&Help"),
            {{QStringLiteral("View &Help File"), QKeySequence(Qt::Key_F1)},
             {QStringLiteral("View &Readme File"), {}},
             {QStringLiteral("&About"), {}}});

    // The height includes the menu bar: the lowest controls end at 240 + 129 = 369, which leaves
    // 27 pixels for it.
    window.resize(622, 396);
    // Shown only when complete, so the first paint covers all controls.
    window.show();
    return app.exec();
}
