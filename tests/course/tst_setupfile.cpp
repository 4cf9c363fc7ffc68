// "Setup.dat": reading the installed courses, the header check, the
// regeneration that keeps the old list, the append and remove rules, and
// writes that are whole, in CR LF and atomic.
#include "course/setupfile.h"
#include "platform/errors.h"
#include "support/writeprotect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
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

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

}  // namespace

class TestSetupFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsPairsInFileOrder();
    void everyAccessEntersTheProgramDirectory();
    void missingProgramDirectoryThrows();
    void existence();
    void header_data();
    void header();
    void installedCourses_data();
    void installedCourses();
    void regenerateKeepsTheOldListAsBackup();
    void regenerateKeepsSetupWhenTheBackupFails();
    void pathInstalledIgnoresCase_data();
    void pathInstalledIgnoresCase();
    void removeCourse_data();
    void removeCourse();
    void writeIsWholeInCrLf();
    void saveRemovesStaleTemporaries();
    void failedWriteLeavesTheOldFile();

private:
    QString Setup() const { return program_->filePath("Setup.dat"); }

    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> elsewhere_;
    QString savedCurrent_;
};

void TestSetupFile::init()
{
    savedCurrent_ = QDir::currentPath();
    program_ = std::make_unique<QTemporaryDir>();
    elsewhere_ = std::make_unique<QTemporaryDir>();
    QVERIFY(program_->isValid() && elsewhere_->isValid());
    // The installation dialog leaves the current directory wherever the user browsed.
    QVERIFY(QDir::setCurrent(elsewhere_->path()));
}

void TestSetupFile::cleanup()
{
    QDir::setCurrent(savedCurrent_);
    if (program_)
        QFile::setPermissions(program_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program_.reset();
    elsewhere_.reset();
}

void TestSetupFile::readsPairsInFileOrder()
{
    WriteBytes(Setup(),
               "[SetupFile. DO NOT EDIT]\nOlympic\n/courses/olympic.crs\r\nTrapezoid\r/courses/trapezoid.crs\r\n");
    const QStringList lines = course::ReadSetupLines(program_->path());
    QVERIFY(course::HasSetupHeader(lines));
    const QList<course::InstalledCourse> courses = course::InstalledCourses(lines);
    QCOMPARE(courses.size(), 2);
    QCOMPARE(courses[0].name, QStringLiteral("Olympic"));
    QCOMPARE(courses[0].path, QStringLiteral("/courses/olympic.crs"));
    QCOMPARE(courses[1].name, QStringLiteral("Trapezoid"));
    QCOMPARE(courses[1].path, QStringLiteral("/courses/trapezoid.crs"));
}

void TestSetupFile::everyAccessEntersTheProgramDirectory()
{
    const QString program = QFileInfo(program_->path()).canonicalFilePath();
    auto current = [] { return QFileInfo(QDir::currentPath()).canonicalFilePath(); };
    WriteBytes(elsewhere_->filePath("Setup.dat"), "not the program's list\n");

    course::WriteSetupLines(program_->path(), {kHeader, "A", "/a.crs"});
    QCOMPARE(current(), program);
    QCOMPARE(ReadBytes(Setup()), QByteArray("[SetupFile. DO NOT EDIT]\r\nA\r\n/a.crs\r\n"));

    QDir::setCurrent(elsewhere_->path());
    QCOMPARE(course::ReadSetupLines(program_->path()), (QStringList{kHeader, "A", "/a.crs"}));
    QCOMPARE(current(), program);

    QDir::setCurrent(elsewhere_->path());
    QVERIFY(course::SetupFileExists(program_->path()));
    QCOMPARE(current(), program);

    QDir::setCurrent(elsewhere_->path());
    QCOMPARE(course::SetupFilePath(program_->path()),
             QDir::toNativeSeparators(QDir(program).absoluteFilePath("Setup.dat")));
    QCOMPARE(current(), program);

    QDir::setCurrent(elsewhere_->path());
    course::RegenerateSetupFile(program_->path());
    QCOMPARE(current(), program);
    QCOMPARE(ReadBytes(elsewhere_->filePath("Setup.dat")), QByteArray("not the program's list\n"));
}

void TestSetupFile::missingProgramDirectoryThrows()
{
    const QString gone = program_->filePath("gone");
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::EnterDirectory(gone));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::SetupFileExists(gone));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::ReadSetupLines(gone));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::WriteSetupLines(gone, {kHeader}));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::RegenerateSetupFile(gone));
    QVERIFY(!QFileInfo::exists(gone));
}

void TestSetupFile::existence()
{
    QVERIFY(!course::SetupFileExists(program_->path()));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::ReadSetupLines(program_->path()));
    // A directory of that name is there, and reading it says what it is.
    QVERIFY(QDir(program_->path()).mkdir("Setup.dat"));
    QVERIFY(course::SetupFileExists(program_->path()));
    try {
        course::ReadSetupLines(program_->path());
        QFAIL("a directory was read as a list");
    } catch (const plat::FileError& error) {
        QVERIFY2(error.text().contains(QDir::toNativeSeparators(Setup()) + "\": it is a directory"),
                 qPrintable(error.text()));
    }
    QVERIFY(QDir(program_->path()).rmdir("Setup.dat"));
    WriteBytes(Setup(), "");
    QVERIFY(course::SetupFileExists(program_->path()));
    QCOMPARE(course::ReadSetupLines(program_->path()), QStringList{});
}

void TestSetupFile::header_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exact header") << QStringList{kHeader} << true;
    QTest::newRow("header and a pair") << QStringList{kHeader, "A", "/a.crs"} << true;
    QTest::newRow("letter case differs") << QStringList{"[SETUPFILE. DO NOT EDIT]"} << false;
    QTest::newRow("trailing blank") << QStringList{kHeader + " "} << false;
    QTest::newRow("leading blank") << QStringList{" " + kHeader} << false;
    QTest::newRow("empty file") << QStringList{} << false;
    QTest::newRow("header on the second line") << QStringList{"", kHeader} << false;
}

void TestSetupFile::header()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, valid);
    QCOMPARE(course::HasSetupHeader(lines), valid);
}

void TestSetupFile::installedCourses_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("header only") << QStringList{kHeader} << QStringList{};
    QTest::newRow("name without its path is ignored") << QStringList{kHeader, "A"} << QStringList{};
    QTest::newRow("two pairs and a stray name")
        << QStringList{kHeader, "A", "/a", "B", "/b", "C"} << QStringList{"A", "B"};
    QTest::newRow("equal names are both listed") << QStringList{kHeader, "A", "/a", "A", "/b"} << QStringList{"A", "A"};
}

void TestSetupFile::installedCourses()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    QStringList got;
    for (const course::InstalledCourse& c : course::InstalledCourses(lines))
        got << c.name;
    QCOMPARE(got, names);
}

void TestSetupFile::regenerateKeepsTheOldListAsBackup()
{
    const QString header = QStringLiteral("[SetupFile. DO NOT EDIT]\r\n");
    const auto backups = [this] {
        QStringList names = QDir(program_->path()).entryList({"Setup.dat.bak*"}, QDir::Files | QDir::Hidden);
        QList<QByteArray> contents;
        for (int k = 0; k < course::kSetupBackupsKept + 1; ++k)
            if (QFileInfo::exists(program_->filePath(course::SetupBackupName(k))))
                contents.append(ReadBytes(program_->filePath(course::SetupBackupName(k))));
        return std::pair{names.size(), contents};
    };

    // A list whose header was damaged by hand; its pairs are only in the
    // newest backup afterwards, and the older backup moves down.
    const QByteArray old("[Setupfile. DO NOT EDIT]\nK\xf8ge\n/courses/koege.crs\n");
    WriteBytes(Setup(), old);
    WriteBytes(program_->filePath("Setup.dat.bak"), "an older backup\n");
    course::RegenerateSetupFile(program_->path());
    QCOMPARE(ReadBytes(Setup()), header.toLatin1());
    QCOMPARE(backups().second, (QList<QByteArray>{old, "an older backup\n"}));
    QCOMPARE(QDir(program_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Setup.dat", "Setup.dat.bak", "Setup.dat.bak.1"}));

    // The same damaged list again makes no second copy of it.
    WriteBytes(Setup(), old);
    course::RegenerateSetupFile(program_->path());
    QCOMPARE(backups().second, (QList<QByteArray>{old, "an older backup\n"}));

    // An empty file is regenerated the same way, and replaces no backup.
    WriteBytes(Setup(), "");
    course::RegenerateSetupFile(program_->path());
    QCOMPARE(ReadBytes(Setup()), header.toLatin1());
    QCOMPARE(backups().second, (QList<QByteArray>{old, "an older backup\n"}));

    // Only the newest few are kept, newest first.
    QList<QByteArray> expected{old, "an older backup\n"};
    for (int k = 0; k < course::kSetupBackupsKept; ++k) {
        const QByteArray damaged = "damaged list " + QByteArray::number(k) + "\n";
        WriteBytes(Setup(), damaged);
        course::RegenerateSetupFile(program_->path());
        expected.prepend(damaged);
    }
    expected.resize(course::kSetupBackupsKept);
    const auto [files, contents] = backups();
    QCOMPARE(files, course::kSetupBackupsKept);
    QCOMPARE(contents, expected);
}

void TestSetupFile::regenerateKeepsSetupWhenTheBackupFails()
{
    // A directory where the backup should go: the copy cannot be made, even as root.
    const QByteArray old("damaged\nA\n/a.crs\n");
    WriteBytes(Setup(), old);
    QVERIFY(QDir(program_->path()).mkpath("Setup.dat.bak/keep"));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::RegenerateSetupFile(program_->path()));
    QCOMPARE(ReadBytes(Setup()), old);
    QVERIFY(QFileInfo(program_->filePath("Setup.dat.bak/keep")).isDir());
    QCOMPARE(QDir(program_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Setup.dat"});
}

void TestSetupFile::pathInstalledIgnoresCase_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("installed");
    QTest::newRow("same path") << "/home/rc/Courses/olympic.crs" << true;
    QTest::newRow("path in other letter case") << "/HOME/RC/courses/OLYMPIC.CRS" << true;
    QTest::newRow("another path") << "/home/rc/Courses/trapezoid.crs" << false;
    QTest::newRow("a prefix of a path") << "/home/rc/Courses/olympic" << false;
    QTest::newRow("path equal to a name line") << "olympic" << true;
    QTest::newRow("path equal to the header") << "[setupfile. do not edit]" << true;
}

void TestSetupFile::pathInstalledIgnoresCase()
{
    QFETCH(QString, path);
    QFETCH(bool, installed);
    const QStringList lines{kHeader, "Olympic", "/home/rc/Courses/olympic.crs", "Gate", "/home/rc/Courses/gate.crs"};
    QCOMPARE(course::IsPathInstalled(lines, path), installed);
}

void TestSetupFile::removeCourse_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("remaining");
    const QStringList two{kHeader, "Olympic", "/o.crs", "Gate", "/g.crs"};
    QTest::newRow("removes the name and its path") << two << "Gate" << QStringList{kHeader, "Olympic", "/o.crs"};
    QTest::newRow("letter case ignored") << two << "OLYMPIC" << QStringList{kHeader, "Gate", "/g.crs"};
    QTest::newRow("no match leaves the list") << two << "Trapezoid" << two;
    QTest::newRow("the header line is never matched") << two << kHeader << two;
    QTest::newRow("only the first of two equal names")
        << QStringList{kHeader, "A", "/1.crs", "A", "/2.crs"} << "a" << QStringList{kHeader, "A", "/2.crs"};
    QTest::newRow("a stray last name goes alone")
        << QStringList{kHeader, "A", "/1.crs", "B"} << "b" << QStringList{kHeader, "A", "/1.crs"};
}

void TestSetupFile::removeCourse()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QStringList, remaining);
    QCOMPARE(course::WithCourseRemoved(lines, name), remaining);
}

void TestSetupFile::writeIsWholeInCrLf()
{
    WriteBytes(Setup(), "[SetupFile. DO NOT EDIT]\nOld\n/old.crs\nMore\n/more.crs\n");
    course::WriteSetupLines(program_->path(), {kHeader, "K\u00f8ge", "/k.crs"});
    QCOMPARE(ReadBytes(Setup()), QByteArray("[SetupFile. DO NOT EDIT]\r\nK\xc3\xb8ge\r\n/k.crs\r\n"));
    QCOMPARE(course::ReadSetupLines(program_->path()), (QStringList{kHeader, "K\u00f8ge", "/k.crs"}));
    // No temporary file is left behind.
    QCOMPARE(QDir(program_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Setup.dat"});
}

void TestSetupFile::failedWriteLeavesTheOldFile()
{
    const QString dir = program_->filePath(QStringLiteral("readonly"));
    WriteProtect folder(dir);
    if (!folder.Reason().isEmpty())
        QSKIP(qPrintable(folder.Reason()));
    const QString setup = dir + QStringLiteral("/Setup.dat");
    const QByteArray old("[SetupFile. DO NOT EDIT]\r\nA\r\n/a.crs\r\n");
    WriteBytes(setup, old);
    QVERIFY(folder.Protect());
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::WriteSetupLines(dir, {kHeader}));
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::RegenerateSetupFile(dir));
    folder.Release();
    QCOMPARE(ReadBytes(setup), old);
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Setup.dat"});
}

// What a writer killed between naming its temporary file and the rename
// leaves; the next save of the same file clears it, and nothing else.
void TestSetupFile::saveRemovesStaleTemporaries()
{
    const QStringList stale{"Setup.dat.AbCdEf", "Setup.dat.uUZQGi"};
    const QStringList staleBackups{"Setup.dat.bak.QwErTy"};
    const QStringList kept{"Other.dat.AbCdEf", "Setup.dat.AbCdE", "Setup.dat.AbCdEfG", "Setup.dat.Ab1dEf",
                           "Setup.dat.bak.1"};
    for (const QString& name : stale + staleBackups + kept)
        WriteBytes(program_->filePath(name), "[SetupFile. DO NOT EDIT]\r\n");
    const auto files = [this] {
        QStringList names = QDir(program_->path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };

    course::WriteSetupLines(program_->path(), {kHeader});
    QStringList expected = QStringList{"Setup.dat"} + staleBackups + kept;
    expected.sort();
    QCOMPARE(files(), expected);

    WriteBytes(Setup(), "damaged\n");
    course::RegenerateSetupFile(program_->path());
    // The older backup moved one place down.
    expected = QStringList{"Setup.dat", "Setup.dat.bak", "Setup.dat.bak.2"} + kept;
    expected.removeAll("Setup.dat.bak.1");
    expected.sort();
    QCOMPARE(files(), expected);
}

QTEST_GUILESS_MAIN(TestSetupFile)
#include "tst_setupfile.moc"
