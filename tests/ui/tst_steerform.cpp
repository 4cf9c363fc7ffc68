// The steering window on its own: what it tells a screen reader, how its
// columns share the width, and that its messages never widen it.
#include "platform/convert.h"
#include "platform/modules.h"
#include "ui/steerform.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

// The tests rely on this order and on these lengths: row 0 is the buoy expected to be chosen right
// after SetBuoys, row 1 is the one selected later, and the third name is the longest, so it is the
// first to lose its end when the name column shrinks.
const QList<ui::SteerBuoy> kBuoys = {
    {QStringLiteral("Committee boat"), 55.6700, 12.5800},
    {QStringLiteral("Pin"), 55.6702, 12.5830},
    {QStringLiteral("Windward mark with a long name"), 55.6900, 12.5810},
};

// Speed and track are the same for every fix, so two fixes differ in position alone and a changed
// text comes from the move.
gps::Fix FixAt(double lat, double lon)
{
    gps::Fix fix;
    fix.lat = lat;
    fix.lon = lon;
    fix.mode = 3;
    fix.speed = 3;
    fix.track = 0;
    return fix;
}

QString AccessibleText(QWidget* widget, QAccessible::Text kind)
{
    // Asking through QAccessible gives what a screen reader would get. A widget without an
    // interface yields a text that fails the comparison readably instead of a null dereference.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QStringLiteral("(no accessible interface)");
}

// The width a cell needs for its text: the delegate's padding and the grid line.
int NeededWidth(const QTableWidget* table, const QString& text)
{
    // A text 60 pixels wide needs 60 + 8 + 1 = 69.
    return table->fontMetrics().horizontalAdvance(text) + 2 * 4 + 1;
}

}  // namespace

class TestSteerForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shownTextsAreTheLabelsAccessibleNames();
    void columnsFitTheirTextsAndNamesGiveWayFirst_data();
    void columnsFitTheirTextsAndNamesGiveWayFirst();
    void longStateMessageWrapsInNormalTypeWithoutWideningTheWindow();
};

void TestSteerForm::initTestCase()
{
    // Both settings hold for the whole process, so they are made once, before the first form
    // exists. The fixed separator keeps the figures independent of the machine's locale.
    plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR));
    plat::SetDecimalSeparator(QLatin1Char('.'));
}

// The accessible name must be the text now shown, while the description stays a fixed phrase that
// tells what the label is for.
void TestSteerForm::shownTextsAreTheLabelsAccessibleNames()
{
    ui::TSteerForm steer;
    steer.SetBuoys(kBuoys);
    steer.SetStatus(QStringLiteral("gpsd at localhost:2947: connected"));
    steer.ShowFix(FixAt(55.66, 12.57));
    steer.Redraw();

    const QString shown = steer.Chosen->text();
    // The no-break space ties each figure to its unit when the label wraps, so an ordinary space
    // here fails the test.
    QVERIFY2(shown.startsWith("Committee boat\n") && shown.contains(QChar::Nbsp + QString("m")) &&
                 shown.contains(QChar::Nbsp + QString("kn towards it")),
             qPrintable(shown));
    QCOMPARE(AccessibleText(steer.Chosen, QAccessible::Name), shown);
    QCOMPARE(AccessibleText(steer.Chosen, QAccessible::Description), QString("Chosen buoy"));
    QCOMPARE(AccessibleText(steer.StatusLabel, QAccessible::Name), QString("gpsd at localhost:2947: connected"));
    QCOMPARE(AccessibleText(steer.StatusLabel, QAccessible::Description), QString("GPS state"));

    // The names follow what the window shows: another buoy, a new fix, then no fix.
    steer.Buoys->selectRow(1);
    // No Redraw comes between the selection and this check, so selecting a row must update the
    // label at once.
    QVERIFY(steer.Chosen->text().startsWith("Pin\n"));
    QCOMPARE(AccessibleText(steer.Chosen, QAccessible::Name), steer.Chosen->text());
    const QString before = steer.Chosen->text();
    steer.ShowFix(FixAt(55.665, 12.575));
    steer.Redraw();
    // Without a changed text, the next comparison could not show that the name follows a new fix.
    QVERIFY(steer.Chosen->text() != before);
    QCOMPARE(AccessibleText(steer.Chosen, QAccessible::Name), steer.Chosen->text());
    steer.ShowNoFix(QStringLiteral("No GPS fix: gpsd at localhost:2947 does not answer"));
    QCOMPARE(AccessibleText(steer.Chosen, QAccessible::Name),
             QString("No GPS fix: gpsd at localhost:2947 does not answer"));
}

void TestSteerForm::columnsFitTheirTextsAndNamesGiveWayFirst_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("magnetic");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("committeeBoatWhole");
    QTest::addColumn<bool>("longestWhole");
    QTest::addColumn<bool>("scrolls");

    // This row and the next differ only in the magnetic column: at 460 the longest name fits until
    // that column takes its share.
    QTest::newRow("opening width") << 460 << false << 0 << true << true << false;
    QTest::newRow("opening width, magnetic bearings") << 460 << true << 0 << true << false << false;
    QTest::newRow("wide, magnetic bearings, nautical miles") << 700 << true << 1 << true << true << false;
    QTest::newRow("narrow: names elided") << 260 << false << 0 << false << false << false;
    QTest::newRow("too narrow for the figures: the table scrolls") << 200 << true << 1 << false << false << true;
}

void TestSteerForm::columnsFitTheirTextsAndNamesGiveWayFirst()
{
    QFETCH(int, width);
    QFETCH(bool, magnetic);
    QFETCH(int, unit);
    QFETCH(bool, committeeBoatWhole);
    QFETCH(bool, longestWhole);
    QFETCH(bool, scrolls);

    ui::TSteerForm steer;
    steer.SetUnitSource([unit] { return unit; });
    // Column 2 is expected to show only when a variation source is set.
    if (magnetic)
        steer.SetVariationSource([]() -> std::optional<double> { return -3.0; });
    steer.SetBuoys(kBuoys);
    steer.ShowFix(FixAt(55.66, 12.57));
    steer.Redraw();
    steer.resize(width, 420);
    steer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&steer));
    // The window system may apply a resize later, so the width is awaited. A minimum width above
    // the requested one would fail here, before the columns are measured.
    QTRY_COMPARE(steer.width(), width);
    QTableWidget* table = steer.Buoys;
    QCOMPARE(table->isColumnHidden(2), !magnetic);

    // Every figure is whole, at any width.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 1; c < 4; ++c)
            if (!table->isColumnHidden(c))
                QVERIFY2(table->columnWidth(c) >= NeededWidth(table, table->item(r, c)->text()),
                         qPrintable(QString("row %1 column %2: %3").arg(r).arg(c).arg(table->item(r, c)->text())));
    int longestName = 0;
    for (const ui::SteerBuoy& buoy : kBuoys)
        longestName = std::max(longestName, NeededWidth(table, buoy.name));
    // Comparing with the expected flag tests both directions: a name that fits where it should be
    // cut fails too.
    QCOMPARE(table->columnWidth(0) >= NeededWidth(table, QStringLiteral("Committee boat")), committeeBoatWhole);
    QCOMPARE(table->columnWidth(0) >= longestName, longestWhole);
    // Even when the table scrolls, the name column keeps room for two wide letters.
    QVERIFY(table->columnWidth(0) >= NeededWidth(table, QStringLiteral("MM")));
    QCOMPARE(table->horizontalScrollBar()->maximum() > 0, scrolls);
    // Without scrolling, the columns fill the row exactly.
    if (!scrolls)
        QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());
}

void TestSteerForm::longStateMessageWrapsInNormalTypeWithoutWideningTheWindow()
{
    ui::TSteerForm steer;
    steer.SetBuoys(kBuoys);
    steer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&steer));
    const int width = steer.width();

    const QString message = QStringLiteral("No GPS fix: gpsd at localhost:36495 does not answer");
    steer.ShowNoFix(message);
    // The status holds the whole message and more, which makes it the harder text to fit.
    steer.SetStatus(QStringLiteral("gpsd at localhost:36495: no answer, the next attempt in 10 s; ") + message);
    QCOMPARE(steer.Chosen->text(), message);
    QCOMPARE(steer.Chosen->font(), steer.font());
    // Layout changes arrive as posted events. Read before they are handled, the width would be the
    // old one even if the text were about to widen the window.
    QApplication::processEvents();
    QCOMPARE(steer.width(), width);
    // It can be made narrower still, and every message line stays in view.
    steer.resize(260, steer.height());
    QTRY_COMPARE(steer.width(), 260);
    // A label lower than its height for the current width would cut off its last lines.
    for (QLabel* label : {steer.Chosen, steer.StatusLabel})
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));

    // Figures are in the large type again, and do not widen the window either.
    steer.ShowFix(FixAt(55.66, 12.57));
    steer.Redraw();
    QVERIFY(steer.Chosen->font().bold());
    // A 9 point form font gives 18 here. The check needs a font sized in points, since pointSizeF
    // returns -1 for one sized in pixels.
    QCOMPARE(steer.Chosen->font().pointSizeF(), 2 * steer.font().pointSizeF());
    QApplication::processEvents();
    QCOMPARE(steer.width(), 260);
}

QTEST_MAIN(TestSteerForm)
#include "tst_steerform.moc"
