// The main window's fields as a user and a screen reader meet them: the focus
// arriving by Tab, a combo box's own list, the names and placeholders of the
// inputs, and the repaint of the diagram when what it reads has changed.
#include "uifixture.h"

#include "geo/position.h"
#include "ui/optionsform.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <memory>

using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;
using testing::Type;

namespace {

// An object without an accessible interface yields a marker text instead of a null dereference, so
// a failed comparison prints what went wrong.
QString AccessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Counts the paints of a widget that cover a given rectangle.
class PaintCounter : public QObject {
public:
    // The area is in the widget's own coordinates. Qt drops the event filter when the counter is
    // destroyed, so the counter may go before the widget.
    PaintCounter(QWidget* widget, QRect area) : area_(area) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // QRegion::contains with a rectangle is true on any overlap, so a paint that touches just
        // part of the area counts too.
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().contains(area_))
            ++count;
        // False passes the event on, so the widget still paints itself while it is being counted.
        return false;
    }

private:
    QRect area_;
};

}  // namespace

// Tests that need the program build a fixture of their own. The application's style is shared by
// the whole run, which is why the order of the slots matters.
class TestMainFields : public QObject {
    Q_OBJECT

private:
    void StartShown(ProgramFixture& f) { f.StartShown({{"test.crs", SmallCourseLines()}}); }

    void ChooseCourse(ProgramFixture& f)
    {
        f.form->CourseEdit->setCurrentIndex(0);
        // The length field is enabled once a course has loaded, so this proves that the choice
        // took effect before a test relies on it.
        QVERIFY(f.form->LengthEdit->isEnabled());
        f.messages.Clear();
    }

private slots:
    void focusByTabDoesNotSelectTheText_data();
    void focusByTabDoesNotSelectTheText();
    void openingTheLengthListIsNotLeavingTheField_data();
    void openingTheLengthListIsNotLeavingTheField();
    void everyInputIsNamedByItsLabel();
    void gridCellsAreReadable();
    void positionPlaceholdersFollowTheFormat();
    void changedCourseTextRepaintsTheDiagram();
    // Last: it changes the application's style.
    void programStyleDrawsTheMenuExtensionIconOfThePlatformStyle();
};

// Three fields with two focus directions give six rows, such as "WindEdit by Shift+Tab".
void TestMainFields::focusByTabDoesNotSelectTheText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::FocusReason>("reason");
    for (const char* field : {"WindEdit", "LattitudeEdit", "LongtitudeEdit"}) {
        QTest::addRow("%s by Tab", field) << field << Qt::TabFocusReason;
        QTest::addRow("%s by Shift+Tab", field) << field << Qt::BacktabFocusReason;
    }
}

void TestMainFields::focusByTabDoesNotSelectTheText()
{
    QFETCH(QString, field);
    QFETCH(Qt::FocusReason, reason);
    ProgramFixture f;
    StartShown(f);
    QLineEdit* edit = field == "WindEdit"        ? f.form->WindEdit
                      : field == "LattitudeEdit" ? f.form->LattitudeEdit
                                                 : f.form->LongtitudeEdit;
    const QString text = field == "WindEdit" ? "270" : "55.40,123 N";
    edit->setText(text);
    // setText leaves the cursor at the end. Moving it to 0 makes both a selection and a moved
    // cursor visible after the focus arrives.
    edit->setCursorPosition(0);
    // The focus has to be elsewhere first: setFocus on a widget that already has it sends no
    // focus-in event, and the test would prove nothing.
    f.form->Calculate->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!edit->hasFocus());
    f.messages.Clear();

    edit->setFocus(reason);
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), 0);
    // Typing inserts at the cursor rather than replacing the text.
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(edit->text(), text);
}

void TestMainFields::openingTheLengthListIsNotLeavingTheField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // 5000 is a number above the list's last item, 2000, while "abc" fails as a number, so the two
    // rows reach different messages of the leave check.
    QTest::newRow("out of range") << "5000"
                                  << "Out of Range. Please chose between 500 and 2000";
    QTest::newRow("not a number") << "abc"
                                  << "'abc' is not a valid floating point value";
}

void TestMainFields::openingTheLengthListIsNotLeavingTheField()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ProgramFixture f;
    StartShown(f);
    ChooseCourse(f);
    QComboBox* length = f.form->LengthEdit;
    length->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(length->hasFocus());
    Type(length->lineEdit(), typed);
    // Taken after typing, as the reference for the loop. 5000 is silver while typed and turns red
    // in a leave check, so a check that ran by mistake shows here; "abc" is already red, and for
    // it the message list is what tells.
    const QColor typingColour = ui::FieldColour(length);

    // The first opening and a later one: the list shows, no leave check runs.
    for (int opening = 0; opening < 2; ++opening) {
        length->showPopup();
        QAbstractItemView* list = length->view();
        // The list opens in a popup window of its own, which takes the focus from the field.
        // Waiting for it makes sure that the focus change has really happened before the checks
        // below.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QTRY_VERIFY(list->isVisible());
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join('|')));
        QCOMPARE(ui::FieldColour(length), typingColour);
        length->hidePopup();
        QTRY_VERIFY(!list->isVisible());
        // Closing the list without a choice must keep the typed text, even though no item matches
        // it.
        QCOMPARE(length->currentText(), typed);
    }
    QVERIFY(f.messages.messages.isEmpty());

    // Leaving the field for another control runs it, once.
    f.form->Grid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!length->hasFocus());
    // Comparing the whole list fails on a missing message as well as on a repeated one.
    QCOMPARE(f.messages.Texts(), QStringList({message}));
}

void TestMainFields::everyInputIsNamedByItsLabel()
{
    ProgramFixture f;
    StartShown(f);
    ui::TMainForm* m = f.form;
    // The names leave out the colon and the unit of the captions: "Length (M):" on screen is read
    // as "Length".
    const QList<QPair<QWidget*, QString>> named{{m->WindEdit, "Wind Direction"},
                                                {m->CourseEdit, "Course Type"},
                                                {m->ReferenceEdit, "Reference-buoy"},
                                                {m->LengthEdit, "Length"},
                                                {m->LattitudeEdit, "Lattitude"},
                                                {m->LongtitudeEdit, "Longtitude"},
                                                {m->Undo, "Undo"},
                                                {m->Calculate, "Calculate"}};
    for (const auto& [control, name] : named)
        QCOMPARE(AccessibleName(control), name);
    QVERIFY(!AccessibleName(m->Grid).isEmpty());
    // The captions themselves are unchanged.
    QCOMPARE(m->Label1->text(), QString("Wind Direction:"));
    QCOMPARE(m->Label6->text(), QString("Lattitude:"));
}

void TestMainFields::gridCellsAreReadable()
{
    ProgramFixture f;
    StartShown(f);
    ChooseCourse(f);
    ui::TMainForm* m = f.form;
    m->WindEdit->setText("0");
    m->ReferenceEdit->setCurrentIndex(0);
    m->LengthEdit->setCurrentIndex(5);
    // Setting a field from code moves no focus, so the leave checks are called by hand. They store
    // the length and the position that the calculation reads; index 5 is 1750 metres.
    m->LengthEditExit();
    m->LattitudeEdit->setText("55.40,123 N");
    m->LattitudeEditExit();
    m->LongtitudeEdit->setText("12.30,000 E");
    m->LongtitudeEditExit();
    m->CalculateClick();
    // One heading row and the two buoys of the small course.
    QCOMPARE(m->GridRowCount(), 3);

    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(m->Grid);
    QVERIFY(grid && grid->tableInterface());
    QAccessibleTableInterface* table = grid->tableInterface();
    // The accessible table leaves the heading row out and offers it as column descriptions, so
    // grid row r is table row r - 1.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(table->columnDescription(c), m->GridCell(c, 0));
        for (int r = 1; r < 3; ++r)
            QCOMPARE(table->cellAt(r - 1, c)->text(QAccessible::Name), m->GridCell(c, r));
    }
}

void TestMainFields::positionPlaceholdersFollowTheFormat()
{
    ProgramFixture f;
    StartShown(f);
    ui::TMainForm* m = f.form;
    // The format is 0 or 1, so 1 - format is the other one. Each placeholder must parse in its own
    // format and fail in the other, which catches a hint left over from before a change.
    const auto check = [&](int format) {
        const QString lat = m->LattitudeEdit->placeholderText();
        const QString lon = m->LongtitudeEdit->placeholderText();
        QVERIFY2(!geo::IsPositionFailure(geo::ParsePosition(lat, false, format)), qPrintable(lat));
        QVERIFY2(!geo::IsPositionFailure(geo::ParsePosition(lon, true, format)), qPrintable(lon));
        QVERIFY2(geo::IsPositionFailure(geo::ParsePosition(lat, false, 1 - format)), qPrintable(lat));
        QVERIFY2(geo::IsPositionFailure(geo::ParsePosition(lon, true, 1 - format)), qPrintable(lon));
    };
    QCOMPARE(m->LattitudeEdit->placeholderText(), QString("55.40,123 N"));
    check(0);

    // A silver field keeps its text and colour; only the hint changes.
    m->LongtitudeEdit->setText("12.30");
    const QColor silver = ui::FieldColour(m->LongtitudeEdit);
    ui::TOptionsForm* dialog = m->OptionsForm();
    // Queued before the trigger because the dialog runs its event loop inside trigger(); the
    // clicks are carried out there, and the next check can read the result at once.
    QTimer::singleShot(0, dialog, [dialog] {
        QTest::mouseClick(dialog->Position->Item(1), Qt::LeftButton);
        QTest::mouseClick(dialog->Ok, Qt::LeftButton);
    });
    m->Showoptions->trigger();
    QCOMPARE(state::State().PositionFormat, 1);
    // The same place in the other format: 0.123 minutes are 7.38 seconds, rounded to 07,4.
    QCOMPARE(m->LattitudeEdit->placeholderText(), QString("55.40.07,4 N"));
    check(1);
    QCOMPARE(m->LongtitudeEdit->text(), QString("12.30"));
    QCOMPARE(ui::FieldColour(m->LongtitudeEdit), silver);
    // The placeholder is not text: the field still counts as empty and keeps the normal colour.
    QCOMPARE(m->LattitudeEdit->text(), QString());
    QVERIFY(ui::HasNormalColour(m->LattitudeEdit));
    QVERIFY(f.messages.messages.isEmpty());
}

void TestMainFields::changedCourseTextRepaintsTheDiagram()
{
    ProgramFixture f;
    StartShown(f);
    ChooseCourse(f);
    ui::TMainForm* m = f.form;
    // One pixel less on each side keeps to the inside of the frame: (320, 40) with 289 x 185
    // becomes (321, 41) with 287 x 183.
    const QRect inside = m->Layout->geometry().adjusted(1, 1, -1, -1);
    PaintCounter paints(m->Surface(), inside);
    // Lets the paints caused by showing the window and choosing the course finish, so that they
    // are not counted for the change below.
    QTest::qWait(50);
    paints.count = 0;

    // Set from code without the change check, as the installation dialog does.
    ui::SetComboText(m->CourseEdit, QString());
    QTRY_VERIFY(paints.count > 0);
    // Reset again, so the second change has to cause a paint of its own.
    paints.count = 0;
    ui::SetComboText(m->ReferenceEdit, "Top");
    QTRY_VERIFY(paints.count > 0);
}

void TestMainFields::programStyleDrawsTheMenuExtensionIconOfThePlatformStyle()
{
    // Read before the program's style replaces it; afterwards the application no longer reports
    // the platform style directly.
    const QString name = QApplication::style()->name();
    ui::UseProgramStyle();
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), name);
    QMenuBar bar;
    // The button is internal to QMenuBar and can be reached just by its object name. The bar is
    // created after the style is set, so its icon comes from that style.
    auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    // The factory hands over ownership, and a fresh instance gives the icon without the proxy in
    // between.
    std::unique_ptr<QStyle> platform(QStyleFactory::create(name));
    const QIcon expected = platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    for (const int size : {16, 24, 32}) {
        // Checked first, because two null images would compare as equal.
        QVERIFY(!extension->icon().pixmap(size).isNull());
        QCOMPARE(extension->icon().pixmap(size).toImage(), expected.pixmap(size).toImage());
        QCOMPARE(extension->icon().actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
    }
}

// Runs the slots in the order of their declaration, on which the place of the style test depends.
QTEST_MAIN(TestMainFields)
#include "tst_mainfields.moc"
