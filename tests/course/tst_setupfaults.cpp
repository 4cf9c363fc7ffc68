// "Setup.dat" under faults: a file or directory that cannot be written, a
// program directory that has gone, and a writer killed in the middle of a
// write. The old list must survive every failure whole.
//
// Permissions do not stop root, so when the tests run as root the permission
// cases run again in a child process of this program as the unprivileged
// user 65534 (setpriv). The killed writer is a child process of this program
// too (KELVANE_SETUP_WRITER names its program directory).
#include "course/setupfile.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
const char* const kChildDirVariable = "KELVANE_FAULTS_DIR";
const char* const kWriterVariable = "KELVANE_SETUP_WRITER";

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The bytes a list is written as.
QByteArray Encoded(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A list of `courses` installed courses whose names and paths start with `tag`.
QStringList SetupList(const QString& tag, int courses)
{
    QStringList lines{course::kSetupFileHeader};
    for (int k = 0; k < courses; ++k) {
        lines.append(QStringLiteral("%1 course %2").arg(tag).arg(k));
        lines.append(QStringLiteral("/srv/race/%1/courses/course-%2.crs").arg(tag).arg(k));
    }
    return lines;
}

const QStringList& OldList()
{
    static const QStringList list = SetupList(QStringLiteral("old"), 30000);  // about 1.9 MB
    return list;
}

const QStringList& NewList()
{
    static const QStringList list = SetupList(QStringLiteral("new"), 20000);  // shorter: a cut shows
    return list;
}

// The killed child: writes the new and the old list in turn until it is
// killed, with a line on standard output after each write. It dies with its
// parent and gives up after two minutes, so that no writer outlives a test.
int RunWriter(const QString& programDir)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Both lists are made first, so that every write takes the same time.
    const QStringList* lists[] = {&NewList(), &OldList()};
    QElapsedTimer running;
    running.start();
    for (int round = 0; running.elapsed() < 120000; ++round) {
        course::WriteSetupLines(programDir, *lists[round % 2]);
        std::fputs("written\n", stdout);
        std::fflush(stdout);
    }
    return 1;
}

}  // namespace

class TestSetupFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unwritableSetupKeepsTheOldFile_data();
    void unwritableSetupKeepsTheOldFile();
    void vanishedProgramDirectoryThrows_data();
    void vanishedProgramDirectoryThrows();
    void killedWriterLeavesOldOrNewList();

private:
    // The current test row run again as user 65534 in a child process, when
    // this process runs as root.
    struct ChildRun {
        enum State { NotNeeded, Skipped, Passed, Failed } state;
        QString text;  // why it was skipped, or the child's output
    };
    ChildRun RunAsNobody() const;

    std::unique_ptr<QTemporaryDir> temp_;
    QString program_;
    QString savedCurrent_;
};

void TestSetupFaults::init()
{
    savedCurrent_ = QDir::currentPath();
    if (qEnvironmentVariableIsSet(kChildDirVariable)) {
        // The parent made the directory and its fixture.
        program_ = qEnvironmentVariable(kChildDirVariable);
        return;
    }
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    // Readable by the unprivileged child, writable by its owner only.
    QVERIFY(QFile::setPermissions(temp_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther));
    program_ = temp_->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkdir(program_));
}

void TestSetupFaults::cleanup()
{
    QDir::setCurrent(savedCurrent_);
    if (temp_) {
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(program_, all);
        QFile::setPermissions(QDir(program_).filePath(course::kSetupFileName), QFile::ReadOwner | QFile::WriteOwner);
        temp_.reset();
    }
}

TestSetupFaults::ChildRun TestSetupFaults::RunAsNobody() const
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet(kChildDirVariable))
        return {ChildRun::NotNeeded, {}};
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {ChildRun::Skipped,
                QStringLiteral("running as root without setpriv: cannot run the check as an unprivileged user")};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDirVariable), program_);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString test = QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                     QString::fromLatin1(QTest::currentDataTag()));
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), test});
    if (!child.waitForStarted())
        return {ChildRun::Skipped,
                QStringLiteral("running as root, and setpriv could not be started: %1").arg(child.errorString())};
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {ChildRun::Failed,
                QStringLiteral("did not finish in two minutes:\n") + QString::fromLocal8Bit(child.readAll())};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // setpriv itself refused (no right to change the user, e.g. in a restricted container).
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0 &&
        output.startsWith(QStringLiteral("setpriv:")))
        return {ChildRun::Skipped, QStringLiteral("running as root, and setpriv cannot change to user %1: %2")
                                       .arg(kNobody)
                                       .arg(output.trimmed())};
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return {ChildRun::Passed, output};
    return {ChildRun::Failed, output};
}

void TestSetupFaults::unwritableSetupKeepsTheOldFile_data()
{
    // Each row lets the user write the other one of the two, so that the
    // fault in the row is what stops the write.
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::newRow("read-only program directory") << true;
    QTest::newRow("read-only Setup.dat") << false;
}

void TestSetupFaults::unwritableSetupKeepsTheOldFile()
{
    QFETCH(bool, readOnlyDirectory);
    const QString setup = QDir(program_).filePath(course::kSetupFileName);
    const QStringList old{course::kSetupFileHeader, QStringLiteral("Olympic"), QStringLiteral("/srv/race/olympic.crs")};
    if (!qEnvironmentVariableIsSet(kChildDirVariable)) {
        plat::SaveTextFile(setup, old);
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(setup, readOnlyDirectory ? readable | writable : readable));
        QVERIFY(QFile::setPermissions(program_, readOnlyDirectory ? readable | enter : readable | writable | enter));
        const ChildRun child = RunAsNobody();
        if (child.state == ChildRun::Skipped)
            QSKIP(qPrintable(child.text));
        if (child.state != ChildRun::NotNeeded) {
            QVERIFY2(child.state == ChildRun::Passed,
                     qPrintable(QStringLiteral("as user %1:\n%2").arg(kNobody).arg(child.text)));
            return;
        }
    }

    const QString nativeSetup = QDir::toNativeSeparators(QFileInfo(setup).absoluteFilePath());
    for (const QStringList& lines : {QStringList{course::kSetupFileHeader}, SetupList(QStringLiteral("new"), 3)}) {
        try {
            course::WriteSetupLines(program_, lines);
            QFAIL("the write was reported as done");
        } catch (const plat::FileError& error) {
            QVERIFY2(error.text().contains(QLatin1Char('"') + nativeSetup + QLatin1Char('"')),
                     qPrintable(error.text()));
        }
    }
    QVERIFY_THROWS_EXCEPTION(plat::FileError, course::RegenerateSetupFile(program_));
    QCOMPARE(ReadBytes(setup), Encoded(old));
    QCOMPARE(course::ReadSetupLines(program_), old);
    // No half-written temporary file stays behind either (the regeneration
    // may have kept its backup where the directory allows it).
    QStringList left = QDir(program_).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(course::kSetupBackupName);
    QCOMPARE(left, QStringList{course::kSetupFileName});
}

void TestSetupFaults::vanishedProgramDirectoryThrows_data()
{
    QTest::addColumn<bool>("wasCurrent");
    QTest::newRow("removed while elsewhere") << false;
    QTest::newRow("removed while it is the current directory") << true;
}

void TestSetupFaults::vanishedProgramDirectoryThrows()
{
    QFETCH(bool, wasCurrent);
    plat::SaveTextFile(QDir(program_).filePath(course::kSetupFileName), OldList().mid(0, 3));
    QVERIFY(QDir::setCurrent(wasCurrent ? program_ : temp_->path()));
    QVERIFY(QDir(program_).removeRecursively());

    const QString native = QDir::toNativeSeparators(program_);
    const auto expectError = [&](auto&& access) {
        try {
            access();
            QFAIL("no error for a program directory that has gone");
        } catch (const plat::FileError& error) {
            QVERIFY2(error.text().contains(native), qPrintable(error.text()));
        }
    };
    expectError([&] { course::ReadSetupLines(program_); });
    expectError([&] { course::WriteSetupLines(program_, NewList().mid(0, 3)); });
    expectError([&] { course::SetupFileExists(program_); });
    // Nothing was made again where the directory was.
    QVERIFY(!QFileInfo::exists(program_));
}

void TestSetupFaults::killedWriterLeavesOldOrNewList()
{
    const QString setup = QDir(program_).filePath(course::kSetupFileName);
    const QByteArray oldBytes = Encoded(OldList());
    const QByteArray newBytes = Encoded(NewList());
    QElapsedTimer timer;
    timer.start();
    plat::SaveTextFile(setup, OldList());
    // How long one write takes here.
    const qint64 writeMicroseconds = qMax<qint64>(1000, timer.nsecsElapsed() / 1000);

    constexpr int kKills = 40;
    int sawOld = 0;
    int sawNew = 0;
    QRandomGenerator random(20240611);
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterVariable), program_);
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // After its first write, a kill at a random moment of the next two.
        QVERIFY2(writer.waitForReadyRead(60000), "the writer did not write");
        QThread::usleep(static_cast<unsigned long>(random.bounded(2 * writeMicroseconds)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QByteArray now = ReadBytes(setup);
        if (now == oldBytes)
            ++sawOld;
        else if (now == newBytes)
            ++sawNew;
        else
            QFAIL(qPrintable(QStringLiteral("kill %1 left %2 bytes, neither the old list (%3) nor the new one (%4)")
                                 .arg(kill)
                                 .arg(now.size())
                                 .arg(oldBytes.size())
                                 .arg(newBytes.size())));
    }
    // A kill between naming the temporary file and the rename leaves it
    // behind; the next save clears what is left.
    const QRegularExpression temporary(QStringLiteral("^Setup\\.dat\\.[A-Za-z]{6}$"));
    const auto temporaries = [&] {
        return QDir(program_).entryList(QDir::Files | QDir::Hidden).filter(temporary).size();
    };
    const qsizetype left = temporaries();
    course::WriteSetupLines(program_, OldList());
    QCOMPARE(temporaries(), 0);
    qInfo("%d kills, %lld us per write: old list %d times, new list %d times, %lld temporary files left and cleared",
          kKills, static_cast<long long>(writeMicroseconds), sawOld, sawNew, static_cast<long long>(left));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return RunWriter(qEnvironmentVariable(kWriterVariable));
    TestSetupFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setupfaults.moc"
