// The installed-course list on a full disk: Add and Remove in the
// installation dialog, and the regeneration of a damaged list at start-up.
// Each must leave "Setup.dat" byte for byte as it was, say which file could
// not be written and why, and (in the dialog) keep showing the list.
// The disk is a small tmpfs mounted over the program directory, or the
// write-failing shim where none can be mounted (support/fulldisk.h).
#include "uifixture.h"

#include "racelog/recorder.h"
#include "support/fulldisk.h"
#include "ui/addremoveform.h"
#include "ui/filemenu.h"
#include "ui/racelogform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using testing::FullDisk;
using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Grid(const ui::TAddRemoveForm* d)
{
    QStringList cells;
    for (int row = 0; row < d->GridRowCount(); ++row)
        cells << d->GridCell(0, row) + QLatin1Char('|') + d->GridCell(1, row);
    return cells;
}

// The files of the program directory, but for the filler of a full tmpfs.
QStringList Files(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    // The race log of the calculation is the recorder's, tested on its own.
    names.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("racelog.db")); });
    names.sort();
    return names;
}

QString Reason()
{
    return FullDisk::FullDiskReason();
}

}  // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void changeInTheDialogKeepsTheList_data();
    void changeInTheDialogKeepsTheList();
    void regenerationKeepsListAndBackups();
    void exportKeepsTheEarlierFile_data();
    void exportKeepsTheEarlierFile();
};

void TestFullDisk::changeInTheDialogKeepsTheList_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("Add") << true;
    QTest::newRow("Remove") << false;
}

void TestFullDisk::changeInTheDialogKeepsTheList()
{
    QFETCH(bool, add);
    ProgramFixture f;
    FullDisk disk(f.Dir());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    f.Install({{"first.crs", SmallCourseLines("First")}, {"second.crs", SmallCourseLines("Second")}});
    f.WriteFile("alpha.crs", SmallCourseLines("Alpha"));
    f.Start();
    ui::TAddRemoveForm* d = f.form->AddRemoveForm();
    d->SetDirectory(f.Dir());
    d->FillInstalledGrid();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    f.messages.Clear();

    const QString setup = f.PathOf("Setup.dat");
    const QByteArray old = Bytes(setup);
    const QStringList shown = Grid(d);
    QCOMPARE(shown, QStringList({"Coursename|Filename", "First|first.crs", "Second|second.crs"}));
    const auto change = [&] {
        if (add) {
            d->FilenameEdit->setText("alpha.crs");
            d->FilenameEditClick();
            QTest::mouseClick(d->Add, Qt::LeftButton);
        } else {
            const QPoint first = d->InstalledFilesGrid->visualItemRect(d->InstalledFilesGrid->item(0, 0)).center();
            QTest::mouseClick(d->InstalledFilesGrid->viewport(), Qt::LeftButton, {}, first);
            QTest::mouseClick(d->Remove, Qt::LeftButton);
        }
    };

    QVERIFY(disk.Fill());
    change();
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "Cannot write file \"" + setup + "\". " + Reason()}}));
    QCOMPARE(Bytes(setup), old);
    QCOMPARE(Grid(d), shown);
    QVERIFY(d->isVisible());
    disk.Release();
    QCOMPARE(Files(f.Dir()), QStringList({"Setup.dat", "alpha.crs", "first.crs", "second.crs"}));

    // With room again the same change is made.
    f.messages.Clear();
    change();
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(Grid(d),
             add ? shown + QStringList{"Alpha|alpha.crs"} : QStringList({"Coursename|Filename", "Second|second.crs"}));
    d->hide();
}

void TestFullDisk::regenerationKeepsListAndBackups()
{
    ProgramFixture f;
    FullDisk disk(f.Dir());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    // A damaged list, and the backup of an earlier regeneration: perhaps the
    // user's last good list.
    f.WriteFile("Setup.dat", {"[SetupFile. DO NOT EDIT", "Olympic", f.PathOf("olympic.crs")});
    f.WriteFile("Setup.dat.bak", {"[SetupFile. DO NOT EDIT]", "Trapezoid", f.PathOf("trapezoid.crs")});
    const QByteArray old = Bytes(f.PathOf("Setup.dat"));
    const QByteArray backup = Bytes(f.PathOf("Setup.dat.bak"));

    QVERIFY(disk.Fill());
    f.Start();
    // The backup cannot be written: nothing is replaced, no new blank list
    // is announced, and the program ends after the one error box.
    QCOMPARE(f.messages.messages.size(), 1);
    const Message& box = f.messages.messages[0];
    QCOMPARE(box.kind, QString("error"));
    QVERIFY2(box.text.startsWith("Cannot write file \"" + f.PathOf("Setup.dat.bak") + "\". " + Reason()),
             qPrintable(box.text));
    QCOMPARE(f.endedWith, 1);
    disk.Release();
    QCOMPARE(Bytes(f.PathOf("Setup.dat")), old);
    QCOMPARE(Bytes(f.PathOf("Setup.dat.bak")), backup);
    QCOMPARE(Files(f.Dir()), QStringList({"Setup.dat", "Setup.dat.bak"}));
}

void TestFullDisk::exportKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("GPX") << "course.gpx";
    QTest::newRow("CSV") << "course.csv";
    QTest::newRow("PDF") << "course.pdf";
}

// Positions exported onto a full disk: the box names the file and the
// reason, and the earlier export stays byte for byte.
void TestFullDisk::exportKeepsTheEarlierFile()
{
    QFETCH(QString, name);
    ProgramFixture f;
    FullDisk disk(f.Dir());
    if (!disk.SkipReason().isEmpty())
        QSKIP(qPrintable(disk.SkipReason()));
    f.Install({{"first.crs", SmallCourseLines("First")}});
    f.Start();
    ui::TMainForm* m = f.form;
    m->CourseEdit->setCurrentIndex(0);
    m->ReferenceEdit->setCurrentIndex(1);
    m->LengthEdit->setEditText(QStringLiteral("1852"));
    m->LengthEditExit();
    m->LattitudeEdit->setText(QStringLiteral("55.40,123 N"));
    m->LattitudeEditExit();
    m->LongtitudeEdit->setText(QStringLiteral("12.05,000 E"));
    m->LongtitudeEditExit();
    m->WindEdit->setText(QStringLiteral("30"));
    m->CalculateClick();
    // The calculation's record is written before the disk fills.
    QSignalSpy recorded(ui::RaceLog::Of(m)->Recorder(), &racelog::Recorder::written);
    QVERIFY(recorded.wait(5000));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.Texts().join("; ")));

    const QString path = f.PathOf(name);
    f.WriteFile(name, {"an earlier export"});
    const QByteArray old = Bytes(path);
    ui::FileMenu* menu = ui::FileMenu::Of(m);
    QVERIFY(disk.Fill());
    ui::Guarded([&] {
        if (name.endsWith(QLatin1String(".pdf")))
            menu->SavePdfTo(path);
        else
            menu->ExportTo(path, name.endsWith(QLatin1String(".csv")));
    });
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "Cannot write file \"" + path + "\". " + Reason()}}));
    QCOMPARE(Bytes(path), old);
    disk.Release();
    QCOMPARE(Files(f.Dir()), QStringList({"Setup.dat", name, "first.crs"}));
}

int main(int argc, char** argv)
{
    testing::PreloadShimIfNeeded(argv);
    QApplication app(argc, argv);
    TestFullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
