// Start-up, activation and the installed-course list.
#include "uifixture.h"

#include "course/setupfile.h"

#include <QComboBox>
#include <QDialog>

using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startListsInstalledCoursesWithDefaults();
    void missingSetupFileEndsProgram();
    void setupFileThatIsADirectoryIsNamedSo();
    void wrongFirstLineRegeneratesAndKeepsOldContent_data();
    void wrongFirstLineRegeneratesAndKeepsOldContent();
    void headerOnlyOrNameWithoutPathListsNothing_data();
    void headerOnlyOrNameWithoutPathListsNothing();
    void shownCourseTextSurvivesActivation();
    void closingABoxRereadsSetupFile();
    void boxClosingOverADialogDoesNotActivateMainWindow();
    void unreadableSetupFileIsReportedOnceAndEnds();
    void clearResultGridKeepsTitleRow();
};

void TestStartup::startListsInstalledCoursesWithDefaults()
{
    ProgramFixture f;
    f.Install({{"a.crs", SmallCourseLines("Alpha")}, {"b.crs", SmallCourseLines("Bravo")}});
    f.Start();
    QCOMPARE(ui::ComboItems(f.form->CourseEdit), QStringList({"Alpha", "Bravo"}));
    QCOMPARE(state::State().CoursePaths, QStringList({f.PathOf("a.crs"), f.PathOf("b.crs")}));
    QCOMPARE(state::State().ProgramDir, QDir(f.Dir()).absolutePath());
    QCOMPARE(state::State().PositionFormat, 0);
    QCOMPARE(state::State().DistanceUnit, 0);
    QCOMPARE(f.form->windowTitle(), QString("GPS Kelvane"));
    QCOMPARE(f.form->CourseEdit->currentText(), QString());
    QVERIFY(f.messages.messages.isEmpty());
}

void TestStartup::missingSetupFileEndsProgram()
{
    ProgramFixture f;
    f.Start();
    QCOMPARE(f.messages.messages, QList<Message>({{"error", "File:" + f.PathOf("Setup.dat") + " does not exist"}}));
    QCOMPARE(f.endedWith, 0);
    QCOMPARE(f.form->windowTitle(), QString("MainForm"));
}

void TestStartup::setupFileThatIsADirectoryIsNamedSo()
{
    ProgramFixture f;
    QVERIFY(QDir(f.Dir()).mkdir("Setup.dat"));
    f.Start();
    QCOMPARE(f.messages.messages.size(), 1);
    const Message& box = f.messages.messages[0];
    QCOMPARE(box.kind, QString("error"));
    QVERIFY2(box.text.startsWith("Cannot read file \"" + f.PathOf("Setup.dat") +
                                 "\": it is a directory, not a regular file"),
             qPrintable(box.text));
    QCOMPARE(f.endedWith, 1);
}

void TestStartup::wrongFirstLineRegeneratesAndKeepsOldContent_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("letter case differs") << QStringList{"[setupfile. DO NOT EDIT]", "Alpha", "/x/a.crs"};
    QTest::newRow("trailing blank") << QStringList{"[SetupFile. DO NOT EDIT] ", "Alpha", "/x/a.crs"};
    QTest::newRow("empty file") << QStringList{};
}

void TestStartup::wrongFirstLineRegeneratesAndKeepsOldContent()
{
    QFETCH(QStringList, lines);
    ProgramFixture f;
    f.WriteFile("Setup.dat", lines);
    f.Start();
    const QString expected =
        "File: " + f.PathOf("Setup.dat") + " contains bad data. A new blanck file has been generated";
    QCOMPARE(f.messages.messages, QList<Message>({{"info", expected}}));
    QCOMPARE(f.form->CourseEdit->count(), 0);
    QCOMPARE(f.ReadFile("Setup.dat"), QStringList{"[SetupFile. DO NOT EDIT]"});
    QCOMPARE(f.ReadFile("Setup.dat.bak"), lines);
    QCOMPARE(f.endedWith, -1);
}

void TestStartup::headerOnlyOrNameWithoutPathListsNothing_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("header only") << QStringList{"[SetupFile. DO NOT EDIT]"};
    QTest::newRow("name without path") << QStringList{"[SetupFile. DO NOT EDIT]", "Alpha"};
}

void TestStartup::headerOnlyOrNameWithoutPathListsNothing()
{
    QFETCH(QStringList, lines);
    ProgramFixture f;
    f.WriteFile("Setup.dat", lines);
    f.Start();
    QCOMPARE(f.form->CourseEdit->count(), 0);
    QVERIFY(state::State().CoursePaths.isEmpty());
    QVERIFY(f.messages.messages.isEmpty());
}

void TestStartup::shownCourseTextSurvivesActivation()
{
    ProgramFixture f;
    f.Install({{"a.crs", SmallCourseLines("Alpha")}});
    f.Start();
    ui::SetComboText(f.form->CourseEdit, "Something typed");
    f.Install({{"a.crs", SmallCourseLines("Alpha")}, {"b.crs", SmallCourseLines("Bravo")}});
    f.form->FormActivate();
    QCOMPARE(f.form->CourseEdit->currentText(), QString("Something typed"));
    QCOMPARE(ui::ComboItems(f.form->CourseEdit), QStringList({"Alpha", "Bravo"}));
}

void TestStartup::closingABoxRereadsSetupFile()
{
    ProgramFixture f;
    f.Install({{"a.crs", SmallCourseLines("Alpha")}});
    f.Start();
    QVERIFY(QFile::remove(f.PathOf("Setup.dat")));
    plat::Messages().ShowInfo("Some data is missing or wrong");
    QCOMPARE(f.messages.messages.size(), 2);
    QCOMPARE(f.messages.messages[1].text, "File:" + f.PathOf("Setup.dat") + " does not exist");
    QCOMPARE(f.endedWith, 0);
}

void TestStartup::boxClosingOverADialogDoesNotActivateMainWindow()
{
    ProgramFixture f;
    f.Install({{"a.crs", SmallCourseLines("Alpha")}});
    f.Start();
    QDialog dialog(f.form);
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QFile::remove(f.PathOf("Setup.dat")));
    plat::Messages().ShowInfo("File \"x.crs\" is allready installed");
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.endedWith, -1);
    dialog.hide();
}

void TestStartup::unreadableSetupFileIsReportedOnceAndEnds()
{
    ProgramFixture f;
    f.Install({{"a.crs", SmallCourseLines("Alpha")}});
    f.Start();
    // The program directory vanishes: every activation would fail alike.
    const QString dir = f.Dir();
    QVERIFY(QDir(dir).removeRecursively());
    f.form->FormActivate();
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages[0].kind, QString("error"));
    QVERIFY2(f.messages.messages[0].text.contains(dir), qPrintable(f.messages.messages[0].text));
    QCOMPARE(f.endedWith, 1);
}

void TestStartup::clearResultGridKeepsTitleRow()
{
    ProgramFixture f;
    f.Install({});
    f.Start();
    ui::TMainForm* m = f.form;
    m->SetGridRowCount(12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 3; ++c)
            m->SetGridCell(c, r, QString("r%1c%2").arg(r).arg(c));
    m->ClearResultGrid();
    QCOMPARE(m->GridRowCount(), 2);
    QCOMPARE(m->GridCell(0, 0), QString("r0c0"));
    QCOMPARE(m->GridCell(2, 0), QString("r0c2"));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(m->GridCell(c, 1), QString());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
