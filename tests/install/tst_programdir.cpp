// The program directory at start-up: the working directory holding
// "Setup.dat" wins; an installed program otherwise works in the user's own
// folder, created from the installed shared data and later only added to.
#include "course/setupfile.h"
#include "install/programdir.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kHeader = QStringLiteral("[SetupFile. DO NOT EDIT]");

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A temporary install prefix with bin/ and share/gps-kelvane/ holding
// course files and help texts, and a user data folder beside it.
struct Install {
    QTemporaryDir tmp;
    QString bin = tmp.filePath("usr/bin");
    QString data = tmp.filePath("usr/share/gps-kelvane");
    QString xdgDataHome = tmp.filePath("home/.local/share");
    QString user = xdgDataHome + "/gps-kelvane";

    Install()
    {
        QDir().mkpath(bin);
        QDir().mkpath(data + "/courses");
        SetHelp("Help of 1.0");
    }

    QString Course(const QString& file) const { return data + "/courses/" + file; }

    void AddCourse(const QString& file, const QString& title) const
    {
        plat::SaveTextFile(Course(file), {title, "0", "1", "500"});
    }

    void SetHelp(const QString& text) const
    {
        plat::SaveTextFile(data + "/help.txt", {text, "second line"});
        plat::SaveTextFile(data + "/readme.txt", {"Readme: " + text});
    }

    void Prepare(const QString& version) const { install::PrepareUserProgramDir(user, data, version); }

    QStringList Setup() const { return plat::LoadTextFile(user + "/Setup.dat"); }
    void SetSetup(const QStringList& lines) const { plat::SaveTextFile(user + "/Setup.dat", lines); }
    QStringList UserFile(const QString& name) const { return plat::LoadTextFile(user + "/" + name); }
};

// Keeps the working directory and XDG_DATA_HOME of the test process.
struct Environment {
    QString cwd = QDir::currentPath();
    bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QByteArray xdg = qgetenv("XDG_DATA_HOME");
    ~Environment()
    {
        QDir::setCurrent(cwd);
        if (hadXdg)
            qputenv("XDG_DATA_HOME", xdg);
        else
            qunsetenv("XDG_DATA_HOME");
    }
};

}  // namespace

class TestProgramDir : public QObject {
    Q_OBJECT

private slots:
    void installedDataDir_data();
    void installedDataDir();
    void firstStartListsBundledCoursesAndCopiesHelp();
    void sameInstallLeavesTheUsersFolderAlone();
    void newVersionAddsOnlyNewlyBundledCourses_data();
    void newVersionAddsOnlyNewlyBundledCourses();
    void missingListStartsAgainFromTheBundledCourses();
    void listWithWrongFirstLineIsLeftAlone();
    void enterProgramDir_data();
    void enterProgramDir();
    void userFolderThatCannotBeCreatedIsReported();
};

void TestProgramDir::installedDataDir_data()
{
    QTest::addColumn<bool>("courseLibrary");
    QTest::addColumn<bool>("fromBin");
    QTest::addColumn<bool>("found");
    QTest::newRow("bin folder of an install") << true << true << true;
    QTest::newRow("folder without a share beside it") << true << false << false;
    QTest::newRow("shared folder without a course library") << false << true << false;
}

void TestProgramDir::installedDataDir()
{
    QFETCH(bool, courseLibrary);
    QFETCH(bool, fromBin);
    QFETCH(bool, found);
    Install inst;
    if (!courseLibrary)
        QVERIFY(QDir(inst.data + "/courses").removeRecursively());
    const QString exeDir = fromBin ? inst.bin : inst.tmp.filePath("build/program");
    QDir().mkpath(exeDir);
    QCOMPARE(install::InstalledDataDir(exeDir), found ? QDir::cleanPath(inst.data) : QString());
}

void TestProgramDir::firstStartListsBundledCoursesAndCopiesHelp()
{
    Install inst;
    inst.AddCourse("windward.crs", "Windward-leeward");
    inst.AddCourse("alpha.crs", "Olympic triangle");
    inst.Prepare("1.0");
    QCOMPARE(inst.Setup(), QStringList({kHeader, "Olympic triangle", inst.Course("alpha.crs"), "Windward-leeward",
                                        inst.Course("windward.crs")}));
    QCOMPARE(inst.UserFile("help.txt"), QStringList({"Help of 1.0", "second line"}));
    QCOMPARE(inst.UserFile("readme.txt"), QStringList({"Readme: Help of 1.0"}));
    QVERIFY(QFile::exists(inst.user + "/" + install::kBundledFileName));
}

void TestProgramDir::sameInstallLeavesTheUsersFolderAlone()
{
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.AddCourse("b.crs", "Bravo");
    inst.Prepare("1.0");
    // The user removes Alpha, adds a course of their own and edits the help.
    inst.SetSetup({kHeader, "Bravo", inst.Course("b.crs"), "Mine", "/home/me/mine.crs"});
    plat::SaveTextFile(inst.user + "/help.txt", {"my notes"});
    const QByteArray setup = ReadBytes(inst.user + "/Setup.dat");

    inst.Prepare("1.0");
    QCOMPARE(ReadBytes(inst.user + "/Setup.dat"), setup);
    QCOMPARE(inst.UserFile("help.txt"), QStringList{"my notes"});
}

void TestProgramDir::newVersionAddsOnlyNewlyBundledCourses_data()
{
    // "%1" in a line stands for the shared course folder.
    QTest::addColumn<QStringList>("userList");
    QTest::addColumn<QStringList>("expected");
    const QString c = "%1/c.crs";
    QTest::newRow("new course appended, removed one stays away, own one kept")
        << QStringList{kHeader, "Bravo", "%1/b.crs", "Mine", "/home/me/mine.crs"}
        << QStringList{kHeader, "Bravo", "%1/b.crs", "Mine", "/home/me/mine.crs", "Charlie", c};
    QTest::newRow("new course installed by the user already, other letter case")
        << QStringList{kHeader, "Alpha", "%1/a.crs", "Charlie", "%1/C.CRS"}
        << QStringList{kHeader, "Alpha", "%1/a.crs", "Charlie", "%1/C.CRS"};
    QTest::newRow("empty list")
        << QStringList{kHeader}
        << QStringList{kHeader, "Charlie", c};
}

void TestProgramDir::newVersionAddsOnlyNewlyBundledCourses()
{
    QFETCH(QStringList, userList);
    QFETCH(QStringList, expected);
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.AddCourse("b.crs", "Bravo");
    inst.Prepare("1.0");
    const QString courses = inst.data + "/courses";
    inst.SetSetup(userList.replaceInStrings("%1", courses));

    inst.AddCourse("c.crs", "Charlie");
    inst.SetHelp("Help of 1.1");
    inst.Prepare("1.1");
    QCOMPARE(inst.Setup(), expected.replaceInStrings("%1", courses));
    QCOMPARE(inst.UserFile("help.txt").first(), QString("Help of 1.1"));
    QCOMPARE(inst.UserFile("readme.txt"), QStringList{"Readme: Help of 1.1"});

    // The next start of that version changes nothing.
    const QByteArray setup = ReadBytes(inst.user + "/Setup.dat");
    inst.Prepare("1.1");
    QCOMPARE(ReadBytes(inst.user + "/Setup.dat"), setup);
}

void TestProgramDir::missingListStartsAgainFromTheBundledCourses()
{
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.Prepare("1.0");
    QVERIFY(QFile::remove(inst.user + "/Setup.dat"));
    inst.Prepare("1.0");
    QCOMPARE(inst.Setup(), QStringList({kHeader, "Alpha", inst.Course("a.crs")}));
}

void TestProgramDir::listWithWrongFirstLineIsLeftAlone()
{
    // The program's own check deals with it at the first activation and keeps a copy.
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.Prepare("1.0");
    inst.SetSetup({"[setupfile. do not edit]", "Mine", "/home/me/mine.crs"});
    const QByteArray setup = ReadBytes(inst.user + "/Setup.dat");
    inst.AddCourse("b.crs", "Bravo");
    inst.SetHelp("Help of 1.1");
    inst.Prepare("1.1");
    QCOMPARE(ReadBytes(inst.user + "/Setup.dat"), setup);
    QCOMPARE(inst.UserFile("help.txt").first(), QString("Help of 1.1"));

    // Once the program has made a new list, the next start offers what 1.1 brought.
    inst.SetSetup({kHeader});
    inst.Prepare("1.1");
    QCOMPARE(inst.Setup(), QStringList({kHeader, "Bravo", inst.Course("b.crs")}));
}

void TestProgramDir::enterProgramDir_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("setupInWorkingDir");
    QTest::addColumn<bool>("userDir");
    QTest::newRow("working directory holds Setup.dat, installed") << true << true << false;
    QTest::newRow("working directory holds Setup.dat, build folder") << false << true << false;
    QTest::newRow("build folder, no Setup.dat") << false << false << false;
    QTest::newRow("installed, no Setup.dat") << true << false << true;
}

void TestProgramDir::enterProgramDir()
{
    QFETCH(bool, installed);
    QFETCH(bool, setupInWorkingDir);
    QFETCH(bool, userDir);
    Environment env;
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    qputenv("XDG_DATA_HOME", inst.xdgDataHome.toLocal8Bit());
    const QString work = inst.tmp.filePath("work");
    QDir().mkpath(work);
    if (setupInWorkingDir)
        plat::SaveTextFile(work + "/Setup.dat", {kHeader});
    const QString exeDir = installed ? inst.bin : inst.tmp.filePath("build/program");
    QDir().mkpath(exeDir);
    QVERIFY(QDir::setCurrent(work));

    const QString dir = install::EnterProgramDir(exeDir, "1.0");
    const QString expected = QDir(userDir ? inst.user : work).canonicalPath();
    QCOMPARE(dir, expected);
    QCOMPARE(QDir::currentPath(), expected);
    QCOMPARE(QFile::exists(inst.user), userDir);
    if (userDir)
        QCOMPARE(inst.Setup(), QStringList({kHeader, "Alpha", inst.Course("a.crs")}));
    if (setupInWorkingDir)
        QCOMPARE(plat::LoadTextFile(work + "/Setup.dat"), QStringList{kHeader});
}

void TestProgramDir::userFolderThatCannotBeCreatedIsReported()
{
    Environment env;
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    // A file where the data folder should be: no one can create a folder in it.
    const QString blocker = inst.tmp.filePath("blocker");
    plat::SaveTextFile(blocker, {"x"});
    qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
    const QString work = inst.tmp.filePath("work");
    QDir().mkpath(work);
    QVERIFY(QDir::setCurrent(work));
    try {
        install::EnterProgramDir(inst.bin, "1.0");
        QFAIL("no error for a folder that cannot be created");
    } catch (const plat::FileError& error) {
        QCOMPARE(error.text(), QString("Cannot create directory \"%1\"").arg(blocker + "/gps-kelvane"));
    }
    QCOMPARE(QDir::currentPath(), QDir(work).canonicalPath());
}

QTEST_GUILESS_MAIN(TestProgramDir)
#include "tst_programdir.moc"
