// The main window: layout, the change and leave checks with their colours and
// messages, course loading from the course choice, the calculation and Undo,
// driven through the real widgets.
#include "uifixture.h"

#include "geo/position.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

using testing::Choose;
using testing::EditOf;
using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;
using testing::Type;

namespace {

enum class Colour { Normal, Silver, Red, Other };

Colour ColourOf(const QWidget* field)
{
    const QColor c = ui::FieldColour(field);
    if (c == ui::NormalFieldColour())
        return Colour::Normal;
    if (c == ui::kSilver)
        return Colour::Silver;
    if (c == ui::kRed)
        return Colour::Red;
    return Colour::Other;
}

// Replaces the field's text in one change, as pasting does.
void Paste(QWidget* field, const QString& text)
{
    QLineEdit* edit = EditOf(field);
    edit->selectAll();
    edit->insert(text);
}

}  // namespace

Q_DECLARE_METATYPE(Colour)

class TestMainForm : public QObject {
    Q_OBJECT

private:
    // A started, shown program with the small course installed twice
    // ("Test course" and "Second"), the first one chosen.
    void StartWithCourse(ProgramFixture& f, bool choose = true)
    {
        f.StartShown({{"test.crs", SmallCourseLines()}, {"second.crs", SmallCourseLines("Second")}});
        if (choose)
            Choose(f.form->CourseEdit, 0);
        f.messages.Clear();
    }
    void Leave(ProgramFixture& f, QWidget* field) { testing::LeaveTo(field, f.form->Grid); }
    void FillValidInputs(ProgramFixture& f)
    {
        ui::TMainForm* m = f.form;
        Type(m->WindEdit, "0");
        Choose(m->ReferenceEdit, 1);
        Choose(m->LengthEdit, 5);  // 1750
        Type(m->LengthEdit, "1852");
        Leave(f, m->LengthEdit);
        Type(m->LattitudeEdit, "55.40,123 N");
        Leave(f, m->LattitudeEdit);
        Type(m->LongtitudeEdit, "12.05,000 E");
        Leave(f, m->LongtitudeEdit);
    }

private slots:
    void layoutAndMenu();
    void menuBarHoldsEveryMenuInItsPlace();
    void tabFollowsTheFocusOrder();
    void positionFieldsTakeCapitalsAndAtMost14Characters();
    void windColourWhileTyping_data();
    void windColourWhileTyping();
    void windLeaveCheck_data();
    void windLeaveCheck();
    void everyChangeClearsTheGrid();
    void choosingACourseLoadsIt();
    void courseTextNotInTheListIsRejected();
    void emptyingTheCourseDisablesChoices();
    void typedCourseTextLoadsFirstMatchingItem();
    void chosenItemOfTwoEqualNamesLoadsItsOwnFile();
    void refusedCourseFileLeavesNothingLoaded();
    void missingCourseFileIsReported();
    void referenceCheck();
    void lengthColourWhileTyping_data();
    void lengthColourWhileTyping();
    void lengthLeaveCheck();
    void lengthInNauticalMiles();
    void lengthThatIsNotANumberIsReportedOnLeave();
    void positionColourWhileTyping_data();
    void positionColourWhileTyping();
    void positionLeaveMessages_data();
    void positionLeaveMessages();
    void emptyPositionKeepsStoredValue();
    void calculateRefusedWhenInputsIncomplete();
    void calculateRunsLeaveCheckFirstAndFillsGrid();
    void undoRestoresInputsAndGrid();
    void undoAfterCourseRemovedStopsAtLookup();
    void undoWithCourseFileGoneStopsAtReload();
};

void TestMainForm::layoutAndMenu()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    ui::TMainForm* m = f.form;
    QCOMPARE(m->WindEdit->geometry(), QRect(128, 16, 49, 27));
    QCOMPARE(m->CourseEdit->geometry(), QRect(128, 48, 161, 25));
    QCOMPARE(m->LattitudeEdit->geometry(), QRect(128, 168, 121, 25));
    QCOMPARE(m->Layout->geometry(), QRect(320, 40, 289, 185));
    QCOMPARE(m->Grid->geometry(), QRect(120, 240, 497, 129));
    QCOMPARE(m->Undo->geometry(), QRect(16, 264, 81, 33));
    QCOMPARE(m->Calculate->geometry(), QRect(16, 312, 81, 33));
    QCOMPARE(m->WindEdit->maxLength(), 3);
    QVERIFY(m->font().bold());
    QCOMPARE(m->font().pixelSize(), 15);
    QCOMPARE(m->WindEdit->font().pixelSize(), 16);
    QVERIFY(!m->ReferenceEdit->isEnabled());
    QVERIFY(!m->LengthEdit->isEnabled());
    QVERIFY(!m->Undo->isEnabled());
    QCOMPARE(m->GridRowCount(), 2);
    QCOMPARE(m->Grid->columnWidth(1), 157);
    QCOMPARE(m->Lengthlabel->text(), QString("Length (M):"));
    QCOMPARE(m->CourseLabel->text(), QString("Course Layout:"));

    // The two menus keep their items exactly; menus of their own come before
    // "&Options" or, for navigation, between "&Options" and "&Help".
    QStringList titles;
    QMap<QString, QStringList> items;
    for (QAction* menu : m->menuBar()->actions()) {
        titles << menu->text();
        for (QAction* item : menu->menu()->actions())
            items[menu->text()] << item->text();
    }
    QCOMPARE(items.value("&Options"), QStringList({"&Show options", "&Add / Remove Course"}));
    QCOMPARE(items.value("&Help"), QStringList({"View &Help File", "View &Readme File", "&About"}));
    QCOMPARE(titles.back(), QString("&Help"));
    if (titles.contains("&Navigation"))
        QCOMPARE(titles.indexOf("&Navigation"), titles.indexOf("&Help") - 1);
    QCOMPARE(titles.indexOf("&Options"), titles.indexOf("&Help") - 1 - int(titles.contains("&Navigation")));
    QVERIFY(items.value("&Navigation").contains("&Bearings and distances..."));
    QCOMPARE(m->ViewHelp->shortcut(), QKeySequence(Qt::Key_F1));
}

// The whole menu bar, a line per menu title and per item: the item's text,
// its shortcut, "(all)" for a shortcut that works in every window, "(off)"
// for a disabled item and the object name of an item that has one.
QStringList MenuBarLines(QMenuBar* bar)
{
    QStringList lines;
    for (QAction* title : bar->actions()) {
        lines << title->text() + (title->menu()->objectName().isEmpty()
                                      ? QString()
                                      : QStringLiteral(" #") + title->menu()->objectName());
        for (QAction* item : title->menu()->actions()) {
            QString line = QStringLiteral("  ") + (item->isSeparator() ? QStringLiteral("----") : item->text());
            if (!item->shortcut().isEmpty())
                line += QLatin1Char(' ') + item->shortcut().toString(QKeySequence::PortableText);
            if (item->shortcutContext() == Qt::ApplicationShortcut)
                line += QStringLiteral(" (all)");
            if (!item->isEnabled())
                line += QStringLiteral(" (off)");
            if (!item->objectName().isEmpty())
                line += QStringLiteral(" #") + item->objectName();
            lines << line;
        }
    }
    return lines;
}

void TestMainForm::menuBarHoldsEveryMenuInItsPlace()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    const QStringList expected = {
        "&File",
        "  &Open set-up... Ctrl+O",
        "  &Save set-up... Ctrl+S",
        "  &Recent set-ups (off)",
        "  ----",
        "  &Export positions... Ctrl+E (off)",
        "  &Print... Ctrl+P (off)",
        "  Save as P&DF... (off)",
        "  Crib &sheet... (off)",
        "  Race &log...",
        "  ----",
        "  E&xit Ctrl+Q",
        "&Options",
        "  &Show options",
        "  &Add / Remove Course",
        "&Navigation",
        "  &GPS...",
        "  &Reference position from GPS Ctrl+G",
        "  &Steer to buoys...",
        "  &Bearings and distances... #ViewBearings",
        "  Share with &mark boats... #ShareWithMarkBoats",
        "&Help",
        "  View &Help File F1 (all)",
        "  View &Readme File",
        "  &About",
    };
    QCOMPARE(MenuBarLines(f.form->menuBar()), expected);
}

void TestMainForm::tabFollowsTheFocusOrder()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    m->Undo->setEnabled(true);
    QWidget* order[] = {m->WindEdit,       m->CourseEdit, m->ReferenceEdit, m->LengthEdit, m->LattitudeEdit,
                        m->LongtitudeEdit, m->Grid,       m->Undo,          m->Calculate};
    m->WindEdit->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), m->WindEdit);
    for (int i = 1; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == order[i] || focus->focusProxy() == order[i] || focus->parentWidget() == order[i],
                 qPrintable(QString("step %1: %2").arg(i).arg(focus->metaObject()->className())));
    }
}

void TestMainForm::positionFieldsTakeCapitalsAndAtMost14Characters()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    QTest::keyClicks(f.form->LattitudeEdit, "55.40,123 n");
    QCOMPARE(f.form->LattitudeEdit->text(), QString("55.40,123 N"));
    QTest::keyClicks(f.form->LongtitudeEdit, "123.45,678 e and more");
    QCOMPARE(f.form->LongtitudeEdit->text(), QString("123.45,678 E A"));
}

void TestMainForm::windColourWhileTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Colour>("colour");
    QTest::newRow("empty") << "" << Colour::Normal;
    QTest::newRow("0") << "0" << Colour::Normal;
    QTest::newRow("360") << "360" << Colour::Normal;
    QTest::newRow("361") << "361" << Colour::Silver;
    QTest::newRow("-1") << "-1" << Colour::Silver;
    QTest::newRow("1a") << "1a" << Colour::Red;
    QTest::newRow("hexadecimal form") << "$1F" << Colour::Red;
    QTest::newRow("leading space") << " 45" << Colour::Normal;
}

void TestMainForm::windColourWhileTyping()
{
    QFETCH(QString, text);
    QFETCH(Colour, colour);
    ProgramFixture f;
    f.Install({});
    f.Start();
    Type(f.form->WindEdit, "x");
    Type(f.form->WindEdit, text);
    QCOMPARE(ColourOf(f.form->WindEdit), colour);
}

void TestMainForm::windLeaveCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Colour>("colourWhileOpen");
    QTest::newRow("empty") << ""
                           << "" << Colour::Normal;
    QTest::newRow("360") << "360"
                         << "" << Colour::Normal;
    QTest::newRow("361: red, then the message") << "361"
                                                << "Must be between 0 and 360 degress" << Colour::Red;
    QTest::newRow("1a: the message, then red") << "1a"
                                               << "Must be a number between 0 and 360" << Colour::Red;
}

void TestMainForm::windLeaveCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(Colour, colourWhileOpen);
    ProgramFixture f;
    StartWithCourse(f, false);
    Type(f.form->WindEdit, text);
    Colour seen = Colour::Other;
    f.messages.whileOpen = [&](const Message&) { seen = ColourOf(f.form->WindEdit); };
    Leave(f, f.form->WindEdit);
    if (message.isEmpty()) {
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(ColourOf(f.form->WindEdit), Colour::Normal);
        return;
    }
    QCOMPARE(f.messages.messages, QList<Message>({{"error", message}}));
    QCOMPARE(ColourOf(f.form->WindEdit), Colour::Red);
    // "1a" was already red from typing; "361" turns red before its message.
    QCOMPARE(seen, colourWhileOpen);
}

void TestMainForm::everyChangeClearsTheGrid()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    auto fillGrid = [m] {
        m->SetGridRowCount(4);
        for (int r = 1; r < 4; ++r)
            m->SetGridCell(0, r, "x");
    };
    auto cleared = [m] { return m->GridRowCount() == 2 && m->GridCell(0, 1).isEmpty(); };
    for (QWidget* field : std::initializer_list<QWidget*>{m->WindEdit, m->ReferenceEdit, m->LengthEdit,
                                                          m->LattitudeEdit, m->LongtitudeEdit, m->CourseEdit}) {
        fillGrid();
        Type(field, "zz");  // invalid everywhere
        QVERIFY2(cleared(), qPrintable(field->objectName()));
        f.messages.Clear();
    }
}

void TestMainForm::choosingACourseLoadsIt()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(m->CourseEdit->currentText(), QString("Test course"));
    QCOMPARE(ColourOf(m->CourseEdit), Colour::Normal);
    QVERIFY(m->ReferenceEdit->isEnabled());
    QVERIFY(m->LengthEdit->isEnabled());
    QCOMPARE(ui::ComboItems(m->ReferenceEdit), QStringList({"Top", "Bottom"}));
    QCOMPARE(ui::ComboItems(m->LengthEdit), QStringList({"500", "750", "1000", "1250", "1500", "1750", "2000"}));
    QCOMPARE(m->ReferenceEdit->currentText(), QString());
    QCOMPARE(m->LengthEdit->currentText(), QString());
    QCOMPARE(m->Lengthlabel->text(), QString("Length (M)"));
    QCOMPARE(m->CourseLabel->text(), QString("Test course"));
    QCOMPARE(state::State().Course.CourseHeader.size(), 15);
}

void TestMainForm::courseTextNotInTheListIsRejected()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    Colour seen = Colour::Other;
    f.messages.whileOpen = [&](const Message&) { seen = ColourOf(m->CourseEdit); };
    Paste(m->CourseEdit, "test course");  // differs in letter case only
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "Please choose from drop down list"}}));
    QCOMPARE(seen, Colour::Normal);  // the colour turns red after the message
    QCOMPARE(ColourOf(m->CourseEdit), Colour::Red);
    QVERIFY(!m->ReferenceEdit->isEnabled());
    QVERIFY(!m->LengthEdit->isEnabled());
    QCOMPARE(m->ReferenceEdit->count(), 0);
    QCOMPARE(m->LengthEdit->count(), 0);
    // The last loaded course stays in memory.
    QCOMPARE(state::State().Course.CourseHeader.value(0), QString("Test course"));
}

void TestMainForm::emptyingTheCourseDisablesChoices()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    Type(m->CourseEdit, "");
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(ColourOf(m->CourseEdit), Colour::Normal);
    QVERIFY(!m->ReferenceEdit->isEnabled());
    QVERIFY(!m->LengthEdit->isEnabled());
    QCOMPARE(m->ReferenceEdit->count(), 2);  // the lists stay
    QCOMPARE(m->LengthEdit->count(), 7);
}

void TestMainForm::typedCourseTextLoadsFirstMatchingItem()
{
    ProgramFixture f;
    StartWithCourse(f, false);
    Paste(f.form->CourseEdit, "Second");
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(state::State().Course.CourseHeader.value(0), QString("Second"));
    QCOMPARE(f.form->ReferenceEdit->count(), 2);
}

void TestMainForm::chosenItemOfTwoEqualNamesLoadsItsOwnFile()
{
    ProgramFixture f;
    QStringList other = SmallCourseLines("Same");
    other[13] = "1";  // one buoy only, so the two files are told apart
    f.Install({{"one.crs", SmallCourseLines("Same")}, {"two.crs", other}});
    f.Start(true);
    Choose(f.form->CourseEdit, 1);
    QCOMPARE(ui::ComboItems(f.form->ReferenceEdit), QStringList({"Top"}));
}

void TestMainForm::refusedCourseFileLeavesNothingLoaded()
{
    ProgramFixture f;
    QStringList shortFile = SmallCourseLines("Short");
    shortFile = shortFile.mid(0, 14);
    f.Install({{"good.crs", SmallCourseLines("Good")}, {"short.crs", shortFile}});
    f.Start(true);
    Choose(f.form->CourseEdit, 0);
    f.messages.Clear();
    Choose(f.form->CourseEdit, 1);
    QCOMPARE(f.messages.messages,
             QList<Message>({{"error", "Coursefile: " + f.PathOf("short.crs") + " contains a bad header"}}));
    QVERIFY(!state::State().Course.IsLoaded());
    QCOMPARE(f.form->ReferenceEdit->count(), 0);
    // Choosing the good course again loads it afresh.
    Choose(f.form->CourseEdit, 0);
    QCOMPARE(f.form->ReferenceEdit->count(), 2);
}

void TestMainForm::missingCourseFileIsReported()
{
    ProgramFixture f;
    StartWithCourse(f, false);
    QVERIFY(QFile::remove(f.PathOf("second.crs")));
    Choose(f.form->CourseEdit, 1);
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages[0].kind, QString("error"));
    QVERIFY(f.messages.messages[0].text.contains(f.PathOf("second.crs")));
    QVERIFY(!state::State().Course.IsLoaded());
}

void TestMainForm::referenceCheck()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    Paste(m->ReferenceEdit, "top");
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "Please choose from drop down list"}}));
    QCOMPARE(ColourOf(m->ReferenceEdit), Colour::Red);
    f.messages.Clear();
    Choose(m->ReferenceEdit, 0);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(m->ReferenceEdit->currentText(), QString("Top"));
    QCOMPARE(ColourOf(m->ReferenceEdit), Colour::Normal);
}

void TestMainForm::lengthColourWhileTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Colour>("colour");
    QTest::newRow("below the first") << "400" << Colour::Silver;
    QTest::newRow("the first") << "500" << Colour::Normal;
    QTest::newRow("between two items") << "1234" << Colour::Normal;
    QTest::newRow("the last") << "2000" << Colour::Normal;
    QTest::newRow("above the last") << "2001" << Colour::Silver;
    QTest::newRow("not a number") << "12a" << Colour::Red;
}

void TestMainForm::lengthColourWhileTyping()
{
    QFETCH(QString, text);
    QFETCH(Colour, colour);
    ProgramFixture f;
    StartWithCourse(f);
    Type(f.form->LengthEdit, text);
    QCOMPARE(ColourOf(f.form->LengthEdit), colour);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestMainForm::lengthLeaveCheck()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    Type(m->LengthEdit, "2500");
    Leave(f, m->LengthEdit);
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "Out of Range. Please chose between 500 and 2000"}}));
    QCOMPARE(ColourOf(m->LengthEdit), Colour::Red);
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM),
             static_cast<double>(geo::Real48::Store(2500.0L * (1.0L / 1852))));

    f.messages.Clear();
    Type(m->LengthEdit, "1852");
    Leave(f, m->LengthEdit);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(ColourOf(m->LengthEdit), Colour::Normal);
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM), 1.0);

    // Leaving it empty keeps the stored length.
    Type(m->LengthEdit, "");
    Leave(f, m->LengthEdit);
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM), 1.0);
}

void TestMainForm::lengthInNauticalMiles()
{
    ProgramFixture f;
    StartWithCourse(f);
    state::State().DistanceUnit = 1;
    f.form->FillLengthChoices(1);
    QCOMPARE(f.form->Lengthlabel->text(), QString("Length (NM)"));
    QCOMPARE(f.form->LengthEdit->itemText(0), QString("0.269"));
    Type(f.form->LengthEdit, "1.5");
    Leave(f, f.form->LengthEdit);
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM), 1.5);
    QCOMPARE(f.messages.Texts(), QStringList({"Out of Range. Please chose between 0.269 and 1.079"}));
}

void TestMainForm::lengthThatIsNotANumberIsReportedOnLeave()
{
    ProgramFixture f;
    StartWithCourse(f);
    ui::TMainForm* m = f.form;
    Type(m->LengthEdit, "1852");
    Leave(f, m->LengthEdit);
    Type(m->LengthEdit, "12a");
    Leave(f, m->LengthEdit);
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "'12a' is not a valid floating point value"}}));
    QCOMPARE(ColourOf(m->LengthEdit), Colour::Red);
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM), 1.0);
}

void TestMainForm::positionColourWhileTyping_data()
{
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Colour>("colour");
    QTest::newRow("valid latitude") << false << "55.40,123 N" << Colour::Normal;
    QTest::newRow("latitude not yet complete") << false << "55.40,1" << Colour::Silver;
    QTest::newRow("longitude letter on a latitude") << false << "55.40,123 E" << Colour::Silver;
    QTest::newRow("valid longitude") << true << "179.59,999 W" << Colour::Normal;
    QTest::newRow("longitude degrees out of range") << true << "180.00,000 E" << Colour::Silver;
}

void TestMainForm::positionColourWhileTyping()
{
    QFETCH(bool, longitude);
    QFETCH(QString, text);
    QFETCH(Colour, colour);
    ProgramFixture f;
    f.Install({});
    f.Start();
    QLineEdit* edit = longitude ? f.form->LongtitudeEdit : f.form->LattitudeEdit;
    Type(edit, text);
    QCOMPARE(ColourOf(edit), colour);
}

void TestMainForm::positionLeaveMessages_data()
{
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("181 latitude format 0") << false << 0 << "55.40,123N"
                                           << "Format: DD.MM,MMM X where X is N(orth) or S(outh)";
    QTest::newRow("181 longitude format 1") << true << 1 << "12.05,000 E"
                                            << "Format: DD.MM.SS,S X where X is E(ast) or W(est)";
    QTest::newRow("182") << false << 0 << "55.40,123 X"
                         << "Please specify N for North or S for South";
    QTest::newRow("183") << true << 0 << "12.05,000 N"
                         << "Please specify E for East or W for West";
    QTest::newRow("184") << false << 0 << "90.00,000 N"
                         << "Degress are out of range";
    QTest::newRow("185") << true << 0 << "12.60,000 E"
                         << "Minutes are out of range";
    QTest::newRow("186") << false << 1 << "55.40.60,0 N"
                         << "Seconds are out of range";
}

void TestMainForm::positionLeaveMessages()
{
    QFETCH(bool, longitude);
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ProgramFixture f;
    StartWithCourse(f, false);
    state::State().PositionFormat = format;
    QLineEdit* edit = longitude ? f.form->LongtitudeEdit : f.form->LattitudeEdit;
    Type(edit, text);
    Leave(f, edit);
    QCOMPARE(f.messages.messages, QList<Message>({{"error", message}}));
    QCOMPARE(ColourOf(edit), Colour::Red);
    const geo::Real48 stored = longitude ? state::State().RefLongitude : state::State().RefLatitude;
    QVERIFY(geo::IsPositionFailure(stored));
}

void TestMainForm::emptyPositionKeepsStoredValue()
{
    ProgramFixture f;
    StartWithCourse(f, false);
    Type(f.form->LattitudeEdit, "55.40,123 N");
    Leave(f, f.form->LattitudeEdit);
    const long double before = state::State().RefLatitude;
    QVERIFY(before > 55.6L && before < 55.7L);
    Type(f.form->LattitudeEdit, "");
    Leave(f, f.form->LattitudeEdit);
    QCOMPARE(static_cast<double>(state::State().RefLatitude), static_cast<double>(before));
    QVERIFY(f.messages.messages.isEmpty());
}

void TestMainForm::calculateRefusedWhenInputsIncomplete()
{
    ProgramFixture f;
    StartWithCourse(f);
    FillValidInputs(f);
    ui::TMainForm* m = f.form;
    Type(m->LongtitudeEdit, "12.05,000 X");  // silver
    m->SetGridCell(0, 1, "kept");
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QCOMPARE(f.messages.Texts().last(), QString("Some data is missing or wrong"));
    QCOMPARE(f.messages.messages.last().kind, QString("info"));
    QVERIFY(!m->Undo->isEnabled());
}

void TestMainForm::calculateRunsLeaveCheckFirstAndFillsGrid()
{
    ProgramFixture f;
    StartWithCourse(f);
    FillValidInputs(f);
    ui::TMainForm* m = f.form;
    // The length is typed and the click on Calculate takes the focus: its
    // leave check stores the length before the calculation.
    m->LengthEdit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m->LengthEdit->hasFocus());
    Type(m->LengthEdit, "926");
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    QCOMPARE(static_cast<double>(state::State().CourseLengthNM), 0.5);
    QCOMPARE(m->GridRowCount(), 3);
    QCOMPARE(m->GridCell(0, 0), QString("Name of Buoy"));
    QCOMPARE(m->GridCell(1, 0), QString("Lattitude"));
    QCOMPARE(m->GridCell(2, 0), QString("Longtitude"));
    QCOMPARE(m->GridCell(0, 1), QString("Top"));
    QCOMPARE(m->GridCell(0, 2), QString("Bottom"));
    // Bottom is the reference; Top lies 100 units up the plane: half a
    // nautical mile north at wind 0, half a minute of latitude.
    QCOMPARE(m->GridCell(1, 2), QString("55.40,123 N"));
    QCOMPARE(m->GridCell(2, 2), QString("12.05,000 E"));
    QCOMPARE(m->GridCell(1, 1), QString("55.40,623 N"));
    QCOMPARE(m->GridCell(2, 1), QString("12.05,000 E"));
    QVERIFY(m->Undo->isEnabled());
    QCOMPARE(state::State().UndoSnapshot.size(), 7 + 3 * 2);
}

void TestMainForm::undoRestoresInputsAndGrid()
{
    ProgramFixture f;
    StartWithCourse(f);
    FillValidInputs(f);
    ui::TMainForm* m = f.form;
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    const calc::GridModel before = m->GridContents();
    QCOMPARE(before.RowCount(), 3);

    Type(m->WindEdit, "90");
    Type(m->CourseEdit, "nothing");  // red, choices emptied and disabled
    f.messages.Clear();
    QTest::mouseClick(m->Undo, Qt::LeftButton);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));
    QCOMPARE(m->WindEdit->text(), QString("0"));
    QCOMPARE(m->CourseEdit->currentText(), QString("Test course"));
    QCOMPARE(m->ReferenceEdit->currentText(), QString("Bottom"));
    QCOMPARE(m->LengthEdit->currentText(), QString("1852"));
    QCOMPARE(m->LattitudeEdit->text(), QString("55.40,123 N"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(m->GridCell(c, r), before.Cell(c, r));
    QCOMPARE(m->ReferenceEdit->count(), 2);
    // The course field stays red and the choices disabled: Calculate is refused.
    QCOMPARE(ColourOf(m->CourseEdit), Colour::Red);
    QVERIFY(!m->ReferenceEdit->isEnabled());
    QVERIFY(m->Undo->isEnabled());
}

void TestMainForm::undoAfterCourseRemovedStopsAtLookup()
{
    ProgramFixture f;
    StartWithCourse(f);
    FillValidInputs(f);
    ui::TMainForm* m = f.form;
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    f.WriteFile("Setup.dat", {"[SetupFile. DO NOT EDIT]"});
    m->FormActivate();
    Type(m->WindEdit, "90");
    f.messages.Clear();
    QTest::mouseClick(m->Undo, Qt::LeftButton);
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "List index out of bounds"}}));
    QCOMPARE(m->WindEdit->text(), QString("0"));
    QCOMPARE(m->GridRowCount(), 3);
}

void TestMainForm::undoWithCourseFileGoneStopsAtReload()
{
    ProgramFixture f;
    StartWithCourse(f);
    FillValidInputs(f);
    ui::TMainForm* m = f.form;
    QTest::mouseClick(m->Calculate, Qt::LeftButton);
    Type(m->WindEdit, "90");
    Paste(m->ReferenceEdit, "Top");
    QVERIFY(QFile::remove(f.PathOf("test.crs")));
    f.messages.Clear();
    QTest::mouseClick(m->Undo, Qt::LeftButton);
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY2(f.messages.messages[0].text.contains(f.PathOf("test.crs")), qPrintable(f.messages.messages[0].text));
    // Steps before the reload are done; the reference text is not restored.
    QCOMPARE(m->WindEdit->text(), QString("0"));
    QCOMPARE(m->GridRowCount(), 3);
    QCOMPARE(m->ReferenceEdit->currentText(), QString("Top"));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
