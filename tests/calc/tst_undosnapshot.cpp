// The undo record: its lines, reading it back, and damaged records.
#include "calc/undo.h"
#include "platform/errors.h"

#include <QTest>

namespace {

// Brace initialisation follows the member order wind, course, reference, length, latitude,
// longitude. The record's first six lines have the same order.
calc::InputTexts SomeInputs()
{
    return {"270", "Triangle", "Start", "1000", "55.40,123 N", "009.05,120 E"};
}

calc::GridModel ThreeBuoyGrid()
{
    calc::GridModel grid;
    grid.SetRowCount(4);
    const QStringList titles = {"Name of Buoy", "Lattitude", "Longtitude"};
    const QStringList cells = {"Start",       "55.40,123 N", "09.05,120 E", "Top",        "55.41,123 N",
                               "09.05,120 E", "Gate, B",     "55.40,500 N", "09.06,000 E"};
    for (int c = 0; c < 3; ++c)
        grid.SetCell(c, 0, titles[c]);
    // Fills the cells row by row below the title row: cell 6, "Gate, B", goes to column 0 and row
    // 1 + 6 / 3 = 3. Its comma shows that a cell is kept as a whole line.
    for (int i = 0; i < cells.size(); ++i)
        grid.SetCell(i % 3, 1 + i / 3, cells[i]);
    return grid;
}

}  // namespace

// A record is a flat list of lines: six inputs, the row count with the title row included, then
// three cells for each data row. The tests fix this layout, the way back to inputs and grid, and
// the error for a record that breaks it.
class TestUndoSnapshot : public QObject {
    Q_OBJECT

private slots:
    void linesOfThreeBuoys();
    void emptyResultGrid();
    void roundTrip();
    void damagedRecords_data();
    void damagedRecords();
};

void TestUndoSnapshot::linesOfThreeBuoys()
{
    const QStringList lines = calc::MakeUndoSnapshot(SomeInputs(), ThreeBuoyGrid());
    const QStringList expected = {"270",         "Triangle",     "Start",       "1000",
                                  "55.40,123 N", "009.05,120 E", "4",           "Start",
                                  "55.40,123 N", "09.05,120 E",  "Top",         "55.41,123 N",
                                  "09.05,120 E", "Gate, B",      "55.40,500 N", "09.06,000 E"};
    // Six inputs, one count and three rows of three cells make 16; the count line says 4 because
    // the title row is included.
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines, expected);
}

void TestUndoSnapshot::emptyResultGrid()
{
    // A cleared grid (title row and one empty data row): empty texts are empty lines.
    const calc::InputTexts inputs{"", "Triangle", "", "", "", ""};
    const QStringList lines = calc::MakeUndoSnapshot(inputs, calc::GridModel());
    // A new grid counts as two rows, so the record has 6 + 1 + 3 = 10 lines, the last three of
    // them empty.
    QCOMPARE(lines, QStringList({"", "Triangle", "", "", "", "", "2", "", "", ""}));
}

void TestUndoSnapshot::roundTrip()
{
    const calc::GridModel grid = ThreeBuoyGrid();
    const QStringList lines = calc::MakeUndoSnapshot(SomeInputs(), grid);

    const calc::InputTexts inputs = calc::SnapshotInputs(lines);
    const calc::InputTexts expected = SomeInputs();
    QCOMPARE(inputs.wind, expected.wind);
    QCOMPARE(inputs.course, expected.course);
    QCOMPARE(inputs.reference, expected.reference);
    QCOMPARE(inputs.length, expected.length);
    QCOMPARE(inputs.latitude, expected.latitude);
    QCOMPARE(inputs.longitude, expected.longitude);

    const calc::GridModel restored = calc::SnapshotGrid(lines);
    QCOMPARE(restored.RowCount(), 4);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(restored.Cell(c, 0), QString());  // the title row is not recorded
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(restored.Cell(c, r), grid.Cell(c, r));
    // Recording the restored state must give the same record again; the lost titles make no
    // difference to it.
    QCOMPARE(calc::MakeUndoSnapshot(inputs, restored), lines);
}

void TestUndoSnapshot::damagedRecords_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("inputsReadable");
    QTest::addColumn<QString>("gridError");

    const QString listError = QStringLiteral("List index out of bounds");
    QTest::newRow("empty record") << QStringList() << false << listError;
    QTest::newRow("no row count") << QStringList({"1", "2", "3", "4", "5", "6"}) << true << listError;
    QTest::newRow("row count not a number")
        << QStringList({"1", "2", "3", "4", "5", "6", "x"}) << true << "'x' is not a valid integer value";
    // A count of 3 promises two data rows, so six cells, and only three follow.
    QTest::newRow("a row missing") << QStringList({"1", "2", "3", "4", "5", "6", "3", "a", "b", "c"}) << true
                                   << listError;
    // Two billion rows would need about six billion lines, more than an int can count. The record
    // must still end in the same list error as one missing row.
    QTest::newRow("huge row count") << QStringList({"1", "2", "3", "4", "5", "6", "2000000000", "a", "b", "c"}) << true
                                    << listError;
}

void TestUndoSnapshot::damagedRecords()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, inputsReadable);
    QFETCH(QString, gridError);

    // The inputs stay readable when only the grid part is damaged; "6" is the sixth line, the
    // longitude.
    if (inputsReadable)
        QCOMPARE(calc::SnapshotInputs(lines).longitude, QStringLiteral("6"));
    else
        QVERIFY_THROWS_EXCEPTION(plat::ListError, calc::SnapshotInputs(lines));
    try {
        calc::SnapshotGrid(lines);
        QFAIL("no error");
    } catch (const plat::Error& e) {
        // Catching the common base lets one handler compare the text of both list and conversion
        // errors.
        QCOMPARE(e.text(), gridError);
    }
}

QTEST_GUILESS_MAIN(TestUndoSnapshot)
#include "tst_undosnapshot.moc"
