// The crib sheet dialog on its own: its opening width, the refusal of a
// sheet too large and a preview of many buoys.
#include "calc/calctest.h"
#include "export/cribsheet.h"
#include "ui/cribsheetdialog.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

course::CourseData Course(int buoys)
{
    QList<calctest::Point> points;
    for (int k = 0; k < buoys; ++k)
        points.append({QStringLiteral("Mark %1").arg(k), QString::number(20 + (k * 7) % 250),
                       QString::number(30 + (k * 37) % 150)});
    return calctest::MakeCourse(points);
}

exports::SheetInfo Info()
{
    exports::SheetInfo info;
    info.courseType = QStringLiteral("Test course");
    info.reference = QStringLiteral("Mark 0");
    return info;
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

class TestCribSheetDialog : public QObject {
    Q_OBJECT

private slots:
    void previewShowsEveryBuoyAtOpening();
    void sheetTooLargeIsRefusedAtOnce();
    void manyBuoysShowTheirRows();
};

// It opened at 600 px, which showed 3 1/2 of 6 buoys.
void TestCribSheetDialog::previewShowsEveryBuoyAtOpening()
{
    const course::CourseData data = Course(6);
    ui::TCribSheetForm dialog(data, calctest::MakeInput(data, QStringLiteral("Mark 0"), 0), Info());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int columns = dialog.Preview->horizontalHeader()->length();
    QVERIFY(dialog.frameGeometry().width() <= dialog.screen()->availableGeometry().width());
    QCOMPARE(dialog.Preview->model()->columnCount(), 13);
    QVERIFY2(dialog.Preview->viewport()->width() >= columns,
             qPrintable(QStringLiteral("%1 px shown of %2").arg(dialog.Preview->viewport()->width()).arg(columns)));
    QVERIFY(!dialog.Preview->horizontalScrollBar()->isVisible());
}

// 13,889 buoys and 360 winds are 5,000,040 positions: refused before any
// row is calculated, and a smaller range of the same course is taken.
void TestCribSheetDialog::sheetTooLargeIsRefusedAtOnce()
{
    const course::CourseData data = Course(13889);
    ui::TCribSheetForm dialog(data, calctest::MakeInput(data, QStringLiteral("Mark 0"), 0), Info());
    QCOMPARE(dialog.Preview->model()->rowCount(), 72);
    Type(dialog.StepEdit, QStringLiteral("1"));
    Type(dialog.ToEdit, QStringLiteral("359"));
    QCOMPARE(dialog.MessageLabel->text(),
             QStringLiteral("A crib sheet has at most 5000000 positions (buoys times winds); "
                            "13889 buoys and 360 winds give 5000040"));
    QVERIFY(!dialog.SavePdfButton->isEnabled() && !dialog.SaveCsvButton->isEnabled());
    QCOMPARE(dialog.Preview->model()->rowCount(), 0);
    Type(dialog.ToEdit, QStringLiteral("358"));  // 359 winds: 4,986,151 positions
    QCOMPARE(dialog.MessageLabel->text(), QString());
    QCOMPARE(dialog.Preview->model()->rowCount(), 359);
    QVERIFY(dialog.SaveCsvButton->isEnabled());
}

// Beyond the size whose columns are fitted to every text: the rows asked
// for are those of a calculation of their wind, to the last buoy, and the
// columns take the first buoy's widths.
void TestCribSheetDialog::manyBuoysShowTheirRows()
{
    const course::CourseData data = Course(10000);
    const calc::CalcInput input = calctest::MakeInput(data, QStringLiteral("Mark 0"), 0);
    ui::TCribSheetForm dialog(data, input, Info());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QAbstractItemModel* model = dialog.Preview->model();
    QCOMPARE(model->rowCount(), 72);
    QCOMPARE(model->columnCount(), 20001);
    QCOMPARE(model->headerData(20000, Qt::Horizontal).toString(), QStringLiteral("Mark 9999\nLongtitude"));
    for (const int row : {0, 71, 1}) {
        calc::CalcInput single = input;
        single.wind = 5 * row;
        const calc::GridModel grid = calc::CalculateGrid(single);
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(5 * row));
        QCOMPARE(model->index(row, 1).data().toString(), grid.Cell(1, 1));
        QCOMPARE(model->index(row, 19999).data().toString(), grid.Cell(1, 10000));
        QCOMPARE(model->index(row, 20000).data().toString(), grid.Cell(2, 10000));
    }
    QVERIFY(dialog.Preview->columnWidth(1) > 0);
    QCOMPARE(dialog.Preview->columnWidth(19999), dialog.Preview->columnWidth(1));
}

int main(int argc, char** argv)
{
    // A screen of 1280 x 800, where six buoys fit; the offscreen platform's
    // own is 800 px wide.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestCribSheetDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cribsheetdialog.moc"
