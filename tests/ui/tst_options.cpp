// The options dialog: its layout, cancel and OK, and how the main window
// follows a new distance unit or position format.
#include "uifixture.h"

#include "course/lengths.h"
#include "geo/position.h"
#include "ui/optionsform.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

// The first three ways reject the dialog, the last two accept it. The data tables below split them
// along that line.
enum class Closing { CancelButton, EscapeKey, CloseButton, OkButton, EnterKey };

// Runs `inside` while the dialog is open; the dialog is rejected afterwards
// if `inside` left it open (also when a check inside failed).
void WhileOpen(QDialog* dialog, std::function<void()> inside)
{
    // A zero timer fires only once an event loop runs, so WhileOpen must be called before the call
    // that opens the dialog. That call blocks in the dialog's own loop, which then runs `inside`.
    // A failed check in `inside` leaves only the lambda, so the dialog would otherwise stay open
    // and hang the test.
    QTimer::singleShot(0, dialog, [dialog, inside] {
        inside();
        if (dialog->isVisible())
            dialog->reject();
    });
}

void CloseBy(ui::TOptionsForm* dialog, Closing closing)
{
    switch (closing) {
    case Closing::CancelButton:
        QTest::mouseClick(dialog->Cancel, Qt::LeftButton);
        break;
    case Closing::EscapeKey:
        // The key goes to the dialog itself, not to a button. QDialog turns Escape into a reject.
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Closing::CloseButton:
        // Closing a visible QDialog also ends in a reject, so this has to behave like Cancel.
        dialog->close();
        break;
    case Closing::OkButton:
        QTest::mouseClick(dialog->Ok, Qt::LeftButton);
        break;
    case Closing::EnterKey:
        // Return reaches OK only because OK is the default button, which layout() checks.
        QTest::keyClick(dialog, Qt::Key_Return);
        break;
    }
}

// Opens the options from the menu, picks the two items and closes the dialog.
void ChooseOptions(int format, int unit, Closing closing)
{
    // The same dialog object serves each opening, so it can be fetched and prepared before it is
    // shown.
    ui::TOptionsForm* dialog = ui::MainForm->OptionsForm();
    WhileOpen(dialog, [=] {
        QTest::mouseClick(dialog->Position->Item(format), Qt::LeftButton);
        QTest::mouseClick(dialog->Distance->Item(unit), Qt::LeftButton);
        CloseBy(dialog, closing);
    });
    // Returns only after the queued steps have closed the dialog, so callers can check the outcome
    // on the next line.
    ui::MainForm->Showoptions->trigger();
}

// The options the dialog shows when it opens.
QPair<int, int> ShownOptions()
{
    // No option has index -1, so if the steps never ran the pair matches no expected value.
    QPair<int, int> shown{-1, -1};
    ui::TOptionsForm* dialog = ui::MainForm->OptionsForm();
    WhileOpen(dialog, [&] {
        // Capturing `shown` by reference is sound because the call that opens the dialog does not
        // return before this has run.
        shown = {dialog->Position->ItemIndex(), dialog->Distance->ItemIndex()};
        // Accepting with nothing clicked applies the options already in force, which
        // okWithoutChangeLeavesEverything() shows to have no effect.
        dialog->accept();
    });
    ui::MainForm->ShowoptionsClick();
    return shown;
}

}  // namespace

// Needed for Closing as a test data column and in QFETCH. The macro must stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Closing)

class TestOptions : public QObject {
    Q_OBJECT

private:
    // A started program with the small course chosen, every input valid and
    // a calculation shown (Undo enabled).
    void StartWithResult(ProgramFixture& f)
    {
        f.Install({{"test.crs", SmallCourseLines()}});
        f.Start();
        ui::TMainForm* m = f.form;
        // The course comes first, because the length choices are built from its header.
        m->CourseEdit->setCurrentIndex(0);
        m->WindEdit->setText("0");
        m->ReferenceEdit->setCurrentIndex(1);
        m->LengthEdit->setCurrentIndex(5);  // 1750
        // Setting a text from code moves no focus, so each exit handler is called by hand to run
        // the check that a user leaving the field would start.
        m->LengthEditExit();
        m->LattitudeEdit->setText("55.40,123 N");
        m->LattitudeEditExit();
        m->LongtitudeEdit->setText("12.30,000 E");
        m->LongtitudeEditExit();
        m->CalculateClick();
        // A failed check here returns from this helper only. The test is marked as failed, but the
        // calling function still runs on.
        QVERIFY(m->Undo->isEnabled());
        QCOMPARE(m->GridRowCount(), 3);  // the title row and the two buoys
        QVERIFY(f.messages.messages.isEmpty());
    }

private slots:
    void layout();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void okWithoutChangeLeavesEverything_data();
    void okWithoutChangeLeavesEverything();
    void unitSwitchRebuildsLengthChoices();
    void unitSwitchWithALengthThatIsNotANumberStillDisablesUndo();
    void formatSwitchRewritesValidPositions();
    void formatSwitchLeavesInvalidOrEmptyFields_data();
    void formatSwitchLeavesInvalidOrEmptyFields();
};

void TestOptions::layout()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    ui::TOptionsForm* d = f.form->OptionsForm();
    QCOMPARE(d->windowTitle(), QString("Options"));
    QCOMPARE(d->size(), QSize(168, 184));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    // The boxes leave 7 pixels between and after them: 8 + 65 = 73 against the next top at 80, 80
    // + 65 = 145 against the buttons at 152, and 152 + 25 = 177 in a height of 184.
    QCOMPARE(d->Position->geometry(), QRect(8, 8, 153, 65));
    QCOMPARE(d->Distance->geometry(), QRect(8, 80, 153, 65));
    QCOMPARE(d->Cancel->geometry(), QRect(8, 152, 73, 25));
    QCOMPARE(d->Ok->geometry(), QRect(96, 152, 57, 25));
    QCOMPARE(d->Position->title(), QString("Position input in:"));
    QCOMPARE(d->Distance->title(), QString("Distance in:"));
    QCOMPARE(d->Position->Item(0)->text(), QString("DD.MM,MMM"));
    QCOMPARE(d->Position->Item(1)->text(), QString("DD.MM.SS,S"));
    QCOMPARE(d->Distance->Item(0)->text(), QString("Meters"));
    QCOMPARE(d->Distance->Item(1)->text(), QString("Nautical Miles"));
    QCOMPARE(d->Cancel->text(), QString("Cancel"));
    QCOMPARE(d->Ok->text(), QString("OK"));
    QVERIFY(d->Ok->isDefault());
    QCOMPARE(d->font().pixelSize(), 13);
    // This is the first real opening. The checks above read the form without showing it.
    QCOMPARE(ShownOptions(), qMakePair(0, 0));
}

void TestOptions::cancelChangesNothing_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::newRow("Cancel button") << Closing::CancelButton;
    QTest::newRow("Escape key") << Closing::EscapeKey;
    QTest::newRow("window close button") << Closing::CloseButton;
}

void TestOptions::cancelChangesNothing()
{
    QFETCH(Closing, closing);
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    // The choices and the grid are kept as values before the dialog opens, so that later changes
    // in the window cannot alter what is compared.
    const QStringList lengths = ui::ComboItems(m->LengthEdit);
    const calc::GridModel grid = m->GridContents();

    // Both clicks pick the option not in force, so a choice that slipped through a cancel would
    // show in the state, the labels or the texts.
    ChooseOptions(1, 1, closing);

    QCOMPARE(state::State().PositionFormat, 0);
    QCOMPARE(state::State().DistanceUnit, 0);
    QCOMPARE(ui::ComboItems(m->LengthEdit), lengths);
    QCOMPARE(m->LengthEdit->currentText(), QString("1750"));
    QCOMPARE(m->Lengthlabel->text(), QString("Length (M)"));
    QCOMPARE(m->LattitudeEdit->text(), QString("55.40,123 N"));
    QCOMPARE(m->LongtitudeEdit->text(), QString("12.30,000 E"));
    QCOMPARE(m->GridContents().RowCount(), grid.RowCount());
    QCOMPARE(m->GridCell(1, 1), grid.Cell(1, 1));
    // A change of unit or format disables Undo, so its being enabled shows that nothing was
    // applied.
    QVERIFY(m->Undo->isEnabled());
    // The next opening shows the options in force, not the clicked ones.
    QCOMPARE(ShownOptions(), qMakePair(0, 0));
}

void TestOptions::okWithoutChangeLeavesEverything_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::newRow("OK button") << Closing::OkButton;
    QTest::newRow("Enter key") << Closing::EnterKey;
}

void TestOptions::okWithoutChangeLeavesEverything()
{
    QFETCH(Closing, closing);
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    const calc::GridModel grid = m->GridContents();

    // Clicks the options already in force. OK must see that nothing differs and skip the steps of
    // a real switch, which would disable Undo.
    ChooseOptions(0, 0, closing);

    QVERIFY(m->Undo->isEnabled());
    QCOMPARE(m->LattitudeEdit->text(), QString("55.40,123 N"));
    QCOMPARE(m->LengthEdit->currentText(), QString("1750"));
    QCOMPARE(m->GridRowCount(), grid.RowCount());
    // Cells are addressed by column, then row: this is the last column of the second buoy.
    QCOMPARE(m->GridCell(2, 2), grid.Cell(2, 2));
}

void TestOptions::unitSwitchRebuildsLengthChoices()
{
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    const calc::GridModel grid = m->GridContents();
    // Kept to show that a switch of unit changes how the length is displayed, not the stored
    // length.
    const geo::Real48 lengthNM = state::State().CourseLengthNM;

    ChooseOptions(0, 1, Closing::OkButton);

    QCOMPARE(state::State().DistanceUnit, 1);
    QCOMPARE(m->Lengthlabel->text(), QString("Length (NM)"));
    const QStringList items = ui::ComboItems(m->LengthEdit);
    QCOMPARE(items, course::LengthItems(state::State().Course.CourseHeader, 1));
    // 500 / 1852 = 0.26998, so the expected text is cut after three decimals, not rounded to
    // 0.270.
    QCOMPARE(items.first(), QString("0.269"));  // 500 m
    QVERIFY(!m->Undo->isEnabled());
    // Compared exactly: reading the length back from the shortened text in the field would give a
    // slightly different value.
    QVERIFY(state::State().CourseLengthNM == lengthNM);
    // Only the length field changed, without its check: the result stays.
    QCOMPARE(m->GridRowCount(), grid.RowCount());
    // Row 0 holds the titles, so row 1 is the first buoy.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(m->GridCell(c, 1), grid.Cell(c, 1));
    QCOMPARE(m->LattitudeEdit->text(), QString("55.40,123 N"));
    QCOMPARE(ShownOptions(), qMakePair(0, 1));

    // Switching back must rebuild the choices in metres from the course, not convert the shortened
    // mile texts.
    ChooseOptions(0, 0, Closing::OkButton);
    QCOMPARE(m->Lengthlabel->text(), QString("Length (M)"));
    QCOMPARE(ui::ComboItems(m->LengthEdit).first(), QString("500"));
}

void TestOptions::unitSwitchWithALengthThatIsNotANumberStillDisablesUndo()
{
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    // Put in after the calculation, so Undo is still enabled when the options open and the later
    // check means something.
    ui::SetComboText(m->LengthEdit, "12a");
    ChooseOptions(0, 1, Closing::OkButton);
    // The unreadable length is reported exactly once, yet the unit is still stored and Undo still
    // disabled: the error must not cut the switch short.
    QCOMPARE(f.messages.Texts(), QStringList({"'12a' is not a valid floating point value"}));
    QCOMPARE(state::State().DistanceUnit, 1);
    QVERIFY(!m->Undo->isEnabled());
}

void TestOptions::formatSwitchRewritesValidPositions()
{
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    // Only the latitude can reveal a reference read back from the rewritten field: it would hold
    // 7.3 seconds instead of 7.38, while 12.30,000 converts without loss.
    const geo::Real48 latitude = state::State().RefLatitude;
    const geo::Real48 longitude = state::State().RefLongitude;

    ChooseOptions(1, 0, Closing::OkButton);

    QCOMPARE(state::State().PositionFormat, 1);
    const QString lat = m->LattitudeEdit->text();
    const QString lon = m->LongtitudeEdit->text();
    QCOMPARE(lat, geo::FormatPosition(false, 1, geo::ParsePosition("55.40,123 N", false, 0)));
    QCOMPARE(lon, geo::FormatPosition(true, 1, geo::ParsePosition("12.30,000 E", true, 0)));
    // 0.123 minutes are 7.38 seconds, cut to 07,3. The literals guard against parser and formatter
    // being wrong in the same way, which the two comparisons above would miss.
    QCOMPARE(lat, QString("55.40.07,3 N"));
    QCOMPARE(lon, QString("12.30.00,0 E"));
    // The change checks ran: valid in the new format, the grid cleared.
    QVERIFY(ui::HasNormalColour(m->LattitudeEdit));
    QVERIFY(ui::HasNormalColour(m->LongtitudeEdit));
    // A cleared grid keeps its title row and one blank row, hence 2 and not 1.
    QCOMPARE(m->GridRowCount(), 2);
    QCOMPARE(m->GridCell(0, 1), QString());
    QVERIFY(!m->Undo->isEnabled());
    // The stored reference position is the one typed before.
    QVERIFY(state::State().RefLatitude == latitude);
    QVERIFY(state::State().RefLongitude == longitude);
    QCOMPARE(m->LengthEdit->currentText(), QString("1750"));

    // Back in format 0, from the seconds as shown.
    ChooseOptions(0, 0, Closing::OkButton);
    // 7.3 / 60 = 0.12167 minutes, shown as ,122: a round trip through the seconds format loses a
    // thousandth of a minute in the text.
    QCOMPARE(m->LattitudeEdit->text(), QString("55.40,122 N"));
}

void TestOptions::formatSwitchLeavesInvalidOrEmptyFields_data()
{
    QTest::addColumn<QString>("text");
    // Tells whether the exit check runs before the switch. The same field is judged differently
    // while typing and after leaving it.
    QTest::addColumn<bool>("leave");
    QTest::newRow("silver while typing") << "55.40" << false;
    QTest::newRow("red after leaving") << "55.40,123 X" << true;
    QTest::newRow("empty") << "" << false;
}

void TestOptions::formatSwitchLeavesInvalidOrEmptyFields()
{
    QFETCH(QString, text);
    QFETCH(bool, leave);
    ProgramFixture f;
    StartWithResult(f);
    ui::TMainForm* m = f.form;
    m->LattitudeEdit->setText(text);
    if (leave)
        m->LattitudeEditExit();
    // Read after the optional exit check, so that it is the colour the switch has to preserve.
    const QColor colour = ui::FieldColour(m->LattitudeEdit);
    // Drops whatever the preparation reported, so the last check covers the switch alone.
    f.messages.Clear();

    ChooseOptions(1, 0, Closing::OkButton);

    QCOMPARE(m->LattitudeEdit->text(), text);
    QCOMPARE(ui::FieldColour(m->LattitudeEdit), colour);
    // Each field is judged by itself: the valid longitude is rewritten although the latitude is
    // left alone.
    QCOMPARE(m->LongtitudeEdit->text(), QString("12.30.00,0 E"));
    QVERIFY(f.messages.messages.isEmpty());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
