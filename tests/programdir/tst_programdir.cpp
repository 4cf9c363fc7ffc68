// The program directory at start-up: the working directory holding
// "Setup.dat" wins; an installed program otherwise works in the user's own
// folder, created from the installed shared data and later only added to.
#include "course/setupfile.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "programdir/programdir.h"

#include "support/writeprotect.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <unistd.h>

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

    void Prepare(const QString& version) const { programdir::PrepareUserProgramDir(user, data, version); }

    // A second installation of the same files under another prefix; returns its shared data folder.
    QString CopyTo(const QString& prefix) const
    {
        const QString other = tmp.filePath(prefix + "/share/gps-kelvane");
        QDir().mkpath(other + "/courses");
        for (const QString& name : QDir(data + "/courses").entryList(QDir::Files))
            QFile::copy(data + "/courses/" + name, other + "/courses/" + name);
        for (const QString name : {"help.txt", "readme.txt"})
            QFile::copy(data + "/" + name, other + "/" + name);
        return other;
    }

    QStringList Setup() const { return plat::LoadTextFile(user + "/Setup.dat"); }
    void SetSetup(const QStringList& lines) const { plat::SaveTextFile(user + "/Setup.dat", lines); }
    QStringList UserFile(const QString& name) const { return plat::LoadTextFile(user + "/" + name); }
};

// Keeps the working directory, HOME and XDG_DATA_HOME of the test process.
struct Environment {
    QString cwd = QDir::currentPath();
    bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QByteArray xdg = qgetenv("XDG_DATA_HOME");
    QByteArray home = qgetenv("HOME");
    ~Environment()
    {
        QDir::setCurrent(cwd);
        if (hadXdg)
            qputenv("XDG_DATA_HOME", xdg);
        else
            qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", home);
    }
};

// Courses of a Setup.dat, as "name|path" texts.
QStringList Entries(const QStringList& setup)
{
    QStringList entries;
    for (qsizetype i = 1; i + 1 < setup.size(); i += 2)
        entries.append(setup[i] + "|" + setup[i + 1]);
    return entries;
}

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
    void relativeXdgDataHomeIsIgnored_data();
    void relativeXdgDataHomeIsIgnored();
    void userFolderThatCannotBeCreatedSaysWhy_data();
    void userFolderThatCannotBeCreatedSaysWhy();
    void unreadableRecordBringsNothingBackAndIsRepaired_data();
    void unreadableRecordBringsNothingBackAndIsRepaired();
    void secondInstallationBringsNothingBack_data();
    void secondInstallationBringsNothingBack();
    void coursesOfAnInstallationThatIsGoneArePointedHere_data();
    void coursesOfAnInstallationThatIsGoneArePointedHere();
    void oldSettingsAreCarriedOver_data();
    void oldSettingsAreCarriedOver();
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
    QCOMPARE(programdir::InstalledDataDir(exeDir), found ? QDir::cleanPath(inst.data) : QString());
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
    QVERIFY(QFile::exists(inst.user + "/" + programdir::kBundledFileName));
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
    QTest::newRow("empty list") << QStringList{kHeader} << QStringList{kHeader, "Charlie", c};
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

    const QString dir = programdir::EnterProgramDir(exeDir, "1.0");
    const QString expected = QDir(userDir ? inst.user : work).canonicalPath();
    QCOMPARE(dir, expected);
    QCOMPARE(QDir::currentPath(), expected);
    QCOMPARE(QFile::exists(inst.user), userDir);
    if (userDir)
        QCOMPARE(inst.Setup(), QStringList({kHeader, "Alpha", inst.Course("a.crs")}));
    if (setupInWorkingDir)
        QCOMPARE(plat::LoadTextFile(work + "/Setup.dat"), QStringList{kHeader});
}

void TestProgramDir::relativeXdgDataHomeIsIgnored_data()
{
    // "%1" stands for the temporary HOME.
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << "%1/data"
                              << "%1/data/gps-kelvane";
    QTest::newRow("relative") << "relative/data"
                              << "%1/.local/share/gps-kelvane";
    QTest::newRow("dot") << "."
                         << "%1/.local/share/gps-kelvane";
    QTest::newRow("empty") << ""
                           << "%1/.local/share/gps-kelvane";
}

void TestProgramDir::relativeXdgDataHomeIsIgnored()
{
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    Environment env;
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    const QString home = inst.tmp.filePath("home");
    const QString work = inst.tmp.filePath("work");
    QDir().mkpath(home);
    QDir().mkpath(work);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", xdg.replace("%1", home).toLocal8Bit());
    expected.replace("%1", home);
    QVERIFY(QDir::setCurrent(work));

    QCOMPARE(programdir::UserProgramDir(), expected);
    // Entering the folder before filling it must not nest a second one inside.
    const QString entered = programdir::EnterProgramDir(inst.bin, "1.0");
    QCOMPARE(entered, QDir(expected).canonicalPath());
    QCOMPARE(plat::LoadTextFile(expected + "/Setup.dat"), QStringList({kHeader, "Alpha", inst.Course("a.crs")}));
    QVERIFY(QFile::exists(expected + "/Bundled.dat"));
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(expected).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestProgramDir::userFolderThatCannotBeCreatedSaysWhy_data()
{
    // How XDG_DATA_HOME is spoilt, the folder the error names and the system's reason.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("a file") << "file" << ENOTDIR;
    QTest::newRow("a symbolic link loop") << "loop" << ELOOP;
    QTest::newRow("a dangling symbolic link") << "dangling" << ENOENT;
    // Permission bits for a user (EACCES); for root a read-only file system (EROFS).
    QTest::newRow("a folder that refuses writes") << "readonly" << (::geteuid() == 0 ? EROFS : EACCES);
}

void TestProgramDir::userFolderThatCannotBeCreatedSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    Environment env;
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    const QString xdg = inst.tmp.filePath("data");
    std::optional<WriteProtect> protect;
    QString failing = xdg;  // the part of the path that fails
    if (kind == "file") {
        plat::SaveTextFile(xdg, {"x"});
    } else if (kind == "loop") {
        QVERIFY(QFile::link(inst.tmp.filePath("loop2"), xdg));
        QVERIFY(QFile::link(xdg, inst.tmp.filePath("loop2")));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(inst.tmp.filePath("gone"), xdg));
    } else {
        protect.emplace(xdg);
        if (!protect->Reason().isEmpty())
            QSKIP(qPrintable(protect->Reason()));
        QVERIFY(protect->Protect());
        failing = xdg + "/gps-kelvane";
    }
    qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
    const QString work = inst.tmp.filePath("work");
    QDir().mkpath(work);
    QVERIFY(QDir::setCurrent(work));
    const QString target = xdg + "/gps-kelvane";
    const QString reason = (failing == target ? QString() : failing + ": ") + qt_error_string(error);
    try {
        programdir::EnterProgramDir(inst.bin, "1.0");
        QFAIL("no error for a folder that cannot be created");
    } catch (const plat::FileError& e) {
        QCOMPARE(e.text(), QString("Cannot create directory \"%1\". %2").arg(target, reason));
    }
    QCOMPARE(QDir::currentPath(), QDir(work).canonicalPath());
}

void TestProgramDir::unreadableRecordBringsNothingBackAndIsRepaired_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("repaired");
    QTest::newRow("an empty folder") << "folder" << true;
    QTest::newRow("a file over 16 MB") << "large" << true;
    QTest::newRow("a folder holding a file") << "full folder" << false;
}

void TestProgramDir::unreadableRecordBringsNothingBackAndIsRepaired()
{
    QFETCH(QString, kind);
    QFETCH(bool, repaired);
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.AddCourse("b.crs", "Bravo");
    inst.Prepare("1.0");
    // The user removes Alpha; then the record is spoilt.
    const QStringList mine{kHeader, "Bravo", inst.Course("b.crs")};
    inst.SetSetup(mine);
    const QString record = inst.user + "/" + programdir::kBundledFileName;
    QVERIFY(QFile::remove(record));
    if (kind == "large") {
        QFile big(record);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(plat::kMaxReadBytes + 1));
    } else {
        QVERIFY(QDir().mkdir(record));
        if (kind == "full folder")
            plat::SaveTextFile(record + "/note", {"x"});
    }

    // A new installation: what it bundles counts as offered before.
    const QString other = inst.CopyTo("opt");
    if (repaired) {
        programdir::PrepareUserProgramDir(inst.user, other, "1.1");
    } else {
        QVERIFY_THROWS_EXCEPTION(plat::FileError, programdir::PrepareUserProgramDir(inst.user, other, "1.1"));
        QVERIFY(QFile::exists(record + "/note"));
    }
    QCOMPARE(inst.Setup(), mine);
    if (!repaired)
        return;
    QVERIFY(QFileInfo(record).isFile());
    QVERIFY(QFileInfo(record).size() < 1000);

    // Repaired, it works again: a later version's new course is offered.
    plat::SaveTextFile(other + "/courses/c.crs", {"Charlie", "0", "1", "500"});
    programdir::PrepareUserProgramDir(inst.user, other, "1.2");
    QCOMPARE(inst.Setup(), mine + QStringList({"Charlie", QDir::cleanPath(other + "/courses/c.crs")}));
}

void TestProgramDir::secondInstallationBringsNothingBack_data()
{
    // The record as an earlier version wrote it, the second installation's
    // version, and the courses expected after its start ("%1" and "%2" stand
    // for the first and the second course folder).
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expected");
    const QStringList kept{"Bravo|%1/b.crs", "Mine|/home/me/mine.crs"};
    QTest::newRow("same version elsewhere") << "current"
                                            << "1.0" << kept;
    QTest::newRow("newer version elsewhere") << "current"
                                             << "1.1" << kept;
    QTest::newRow("record with absolute paths, of an older version") << "paths"
                                                                     << "1.0" << kept;
    // Without a record everything is offered again, once: Alpha comes back,
    // Bravo is not listed twice.
    QTest::newRow("no record") << "none"
                               << "1.0" << (kept + QStringList{"Alpha|%2/a.crs"});
}

void TestProgramDir::secondInstallationBringsNothingBack()
{
    QFETCH(QString, record);
    QFETCH(QString, version);
    QFETCH(QStringList, expected);
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.AddCourse("b.crs", "Bravo");
    inst.Prepare("1.0");
    inst.SetSetup({kHeader, "Bravo", inst.Course("b.crs"), "Mine", "/home/me/mine.crs"});
    const QString recordPath = inst.user + "/" + programdir::kBundledFileName;
    if (record == "paths")
        plat::SaveTextFile(recordPath, {"0.9", inst.data, inst.Course("a.crs"), inst.Course("b.crs")});
    else if (record == "none")
        QVERIFY(QFile::remove(recordPath));
    const QString other = inst.CopyTo("home/.local");
    const QString first = inst.data + "/courses";
    const QString second = other + "/courses";
    expected.replaceInStrings("%1", first).replaceInStrings("%2", second);

    programdir::PrepareUserProgramDir(inst.user, other, version);
    QCOMPARE(Entries(inst.Setup()), expected);
    // Going back and forth between the two changes nothing more.
    const QByteArray setup = ReadBytes(inst.user + "/Setup.dat");
    inst.Prepare("1.0");
    programdir::PrepareUserProgramDir(inst.user, other, version);
    QCOMPARE(ReadBytes(inst.user + "/Setup.dat"), setup);
}

void TestProgramDir::coursesOfAnInstallationThatIsGoneArePointedHere_data()
{
    // Whether the second installation prepared the folder before the first was removed.
    QTest::addColumn<bool>("secondStartedBefore");
    QTest::newRow("second installation starts after the first was removed") << false;
    QTest::newRow("second installation started before") << true;
}

void TestProgramDir::coursesOfAnInstallationThatIsGoneArePointedHere()
{
    QFETCH(bool, secondStartedBefore);
    Install inst;
    inst.AddCourse("a.crs", "Alpha");
    inst.AddCourse("b.crs", "Bravo");
    inst.AddCourse("c.crs", "Charlie");
    inst.Prepare("1.0");
    const QString other = inst.CopyTo("home/.local");
    const QString first = inst.data + "/courses";
    // Bravo renamed by the user, a course of their own that is gone, a copy of Charlie of their own.
    const QStringList lines{kHeader,
                            "Alpha",
                            first + "/a.crs",
                            "My Bravo",
                            first + "/b.crs",
                            "Mine",
                            "/home/me/gone.crs",
                            "Charlie",
                            "/home/me/courses/c.crs"};
    inst.SetSetup(lines);
    if (secondStartedBefore)
        programdir::PrepareUserProgramDir(inst.user, other, "1.0");
    QVERIFY(QDir(inst.data).removeRecursively());

    programdir::PrepareUserProgramDir(inst.user, other, "1.0");
    QStringList expected = lines;
    expected[2] = other + "/courses/a.crs";
    QCOMPARE(inst.Setup(), expected);
}

void TestProgramDir::oldSettingsAreCarriedOver_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("newFile");
    QTest::newRow("only the old file") << true << false;
    QTest::newRow("both files: the present one wins") << true << true;
    QTest::newRow("neither") << false << false;
}

void TestProgramDir::oldSettingsAreCarriedOver()
{
    QFETCH(bool, oldFile);
    QFETCH(bool, newFile);
    QTemporaryDir config;
    const QString oldPath = config.filePath("Kelvane/GPS Kelvane.conf");
    const QString newPath = config.filePath("gps-kelvane/gps-kelvane.conf");
    if (oldFile) {
        QDir().mkpath(config.filePath("Kelvane"));
        plat::SaveTextFile(oldPath, {"[GPS]", "source=nmea-tcp", "host=boat.local", "port=10110"});
    }
    if (newFile) {
        QDir().mkpath(config.filePath("gps-kelvane"));
        plat::SaveTextFile(newPath, {"[GPS]", "source=gpsd", "host=localhost", "port=2947"});
    }
    const QByteArray before = ReadBytes(newPath);

    programdir::CarryOverOldSettings(config.path());
    if (!oldFile || newFile) {
        QCOMPARE(ReadBytes(newPath), before);
        return;
    }
    const QSettings settings(newPath, QSettings::IniFormat);
    QCOMPARE(settings.value("GPS/source").toString(), QString("nmea-tcp"));
    QCOMPARE(settings.value("GPS/host").toString(), QString("boat.local"));
    QCOMPARE(settings.value("GPS/port").toInt(), 10110);
    QVERIFY(QFile::exists(oldPath));
}

QTEST_GUILESS_MAIN(TestProgramDir)
#include "tst_programdir.moc"
