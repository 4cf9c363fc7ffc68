// "Setup.dat" through the real read, change and save path, on a file layer
// that fails where the input says.
//
// Input: byte 0 picks the file operation that fails (0: none; n: the n-th
// write, sync, link or rename of the run), byte 1 how it fails (no space,
// a short write before no space, an input/output error, a full quota);
// the rest is the old content of "Setup.dat". One run does what the
// installation dialog and the main window do with it: read it, then
// regenerate a damaged list, or append a course and remove one.
//
// Promises checked:
//   - reading gives lines without line ends or NUL, and lines written are
//     read back as they were (a leading byte order mark is dropped);
//   - a change that fails throws FileError naming "Setup.dat" (or its
//     backup) by its absolute path, and leaves "Setup.dat" byte for byte as
//     it was, no backup empty or lost but the oldest, and no temporary file;
//   - a change that succeeds leaves exactly the new list in the file;
//   - a regeneration keeps the old content whole as the newest backup.
//
// The file layer is this program's own write(), fsync(), fdatasync(),
// linkat() and rename(): the dynamic linker binds Qt's calls to them first.
// They pass every call on to the C library, except while a change runs and
// the chosen call comes; then they fail as the system would.
#include "course/setupfile.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Fault { NoSpace, ShortWrite, InputOutput, Quota };

struct FaultPlan {
    bool armed = false;
    int failAt = 0;  // the call that fails, counted from 1; 0: none
    Fault fault = Fault::NoSpace;
    int calls = 0;
    bool failing = false;  // after a short write every later write fails too
};

FaultPlan g_plan;

int ErrnoOf(Fault fault)
{
    switch (fault) {
    case Fault::InputOutput:
        return EIO;
    case Fault::Quota:
        return EDQUOT;
    default:
        return ENOSPC;
    }
}

// True when this call is to fail.
bool Fails()
{
    if (!g_plan.armed)
        return false;
    if (g_plan.failing)
        return true;
    return ++g_plan.calls == g_plan.failAt;
}

template <class F>
F Real(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol)
        std::abort();
    return reinterpret_cast<F>(symbol);
}

bool IsRegularFile(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (size == 0 || !g_plan.armed || !IsRegularFile(fd) || !Fails())
        return real(fd, data, size);
    if (g_plan.fault == Fault::ShortWrite && !g_plan.failing) {
        // Part of the data fits, then the disk is full.
        g_plan.failing = true;
        g_plan.fault = Fault::NoSpace;
        return real(fd, data, (size + 1) / 2);
    }
    errno = ErrnoOf(g_plan.fault);
    return -1;
}

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (!Fails())
        return real(fd);
    errno = EIO;
    return -1;
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    if (!Fails())
        return real(fd);
    errno = EIO;
    return -1;
}

extern "C" int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (!Fails())
        return real(olddirfd, oldpath, newdirfd, newpath, flags);
    errno = EIO;
    return -1;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    if (!Fails())
        return real(from, to);
    errno = EIO;
    return -1;
}

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

const QString& ProgramDir()
{
    // On a memory file system when there is one: every run syncs files.
    static QTemporaryDir* dir = [] {
        auto* made = QDir(QStringLiteral("/dev/shm")).exists()
                         ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz-setup-XXXXXX"))
                         : new QTemporaryDir();
        if (!made->isValid())
            Fail("cannot make the program directory", made->errorString());
        return made;
    }();
    static const QString path = dir->path();
    return path;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Everything in the program directory: name and content.
QList<std::pair<QString, QByteArray>> Snapshot()
{
    QList<std::pair<QString, QByteArray>> files;
    const QDir dir(ProgramDir());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.append({name, Bytes(dir.filePath(name))});
    return files;
}

void Reset(const QByteArray& setup)
{
    QDir dir(ProgramDir());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    QFile file(dir.filePath(course::kSetupFileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(setup) != setup.size())
        Fail("cannot write the old list", file.errorString());
}

QList<QByteArray> Backups(const QList<std::pair<QString, QByteArray>>& files)
{
    QList<QByteArray> backups;
    for (int k = 0; k < course::kSetupBackupsKept; ++k)
        for (const auto& [name, bytes] : files)
            if (name == course::SetupBackupName(k))
                backups.append(bytes);
    return backups;
}

// Runs one change with the fault plan armed. Returns true when it
// succeeded; checks what a failure promises.
template <class Change>
bool Run(const char* what, Change&& change)
{
    const auto before = Snapshot();
    const QByteArray old = Bytes(QDir(ProgramDir()).filePath(course::kSetupFileName));
    g_plan.armed = true;
    g_plan.calls = 0;
    g_plan.failing = false;
    try {
        change();
        g_plan.armed = false;
        return true;
    } catch (const plat::FileError& error) {
        g_plan.armed = false;
        const QString dir = QDir::toNativeSeparators(QFileInfo(ProgramDir()).absoluteFilePath());
        if (!error.text().contains(QLatin1Char('"') + dir + QLatin1Char('/') + course::kSetupFileName))
            Fail("a failed change does not name the file",
                 QString::fromLatin1(what) + QStringLiteral(": ") + error.text());
        if (g_plan.failAt == 0)
            Fail("a change failed without a fault", QString::fromLatin1(what) + QStringLiteral(": ") + error.text());
        const auto after = Snapshot();
        if (Bytes(QDir(ProgramDir()).filePath(course::kSetupFileName)) != old)
            Fail("a failed change altered Setup.dat", QString::fromLatin1(what) + QStringLiteral(": ") + error.text());
        // Every backup but the oldest is still there, none is empty, and
        // nothing else was left behind.
        const QList<QByteArray> was = Backups(before);
        const QList<QByteArray> now = Backups(after);
        for (qsizetype k = 0; k < was.size(); ++k)
            if (!(k == course::kSetupBackupsKept - 1) && !now.contains(was[k]))
                Fail("a failed change lost a backup", QString::fromLatin1(what) + QStringLiteral(": ") + error.text());
        for (const QByteArray& backup : now)
            if (backup.isEmpty())
                Fail("a failed change left an empty backup", QString::fromLatin1(what));
        for (const auto& [name, bytes] : after)
            if (name != course::kSetupFileName && !name.startsWith(course::kSetupBackupName))
                Fail("a failed change left a file behind", name);
        return false;
    }
}

void ExpectList(const QStringList& lines, const char* what)
{
    if (Bytes(QDir(ProgramDir()).filePath(course::kSetupFileName)) != plat::EncodeLines(lines))
        Fail("a change reported as done did not leave its list", QString::fromLatin1(what));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    g_plan = FaultPlan{};
    g_plan.failAt = data[0] % 16;
    g_plan.fault = static_cast<Fault>(data[1] % 4);
    const QByteArray setup(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const QString& programDir = ProgramDir();
    Reset(setup);
    // Every access enters the program directory; libFuzzer's own paths are
    // relative to where it started.
    static const QString started = QDir::currentPath();
    struct Back {
        ~Back() { QDir::setCurrent(started); }
    } back;

    QStringList lines;
    try {
        lines = course::ReadSetupLines(programDir);
    } catch (const plat::FileError& error) {
        Fail("the list cannot be read", error.text());
    }
    for (const QString& line : lines)
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
            Fail("a line holds a line end or NUL", line);
    if (!lines.value(0).startsWith(QChar(0xFEFF)) && plat::SplitLines(plat::EncodeLines(lines)) != lines)
        Fail("lines change when written and read again", lines.join(u'|'));

    if (!course::HasSetupHeader(lines)) {
        // The main window's regeneration of a damaged list.
        const QList<QByteArray> earlier = Backups(Snapshot());
        if (Run("regenerate", [&] { course::RegenerateSetupFile(programDir); })) {
            ExpectList({course::kSetupFileHeader}, "regenerate");
            const QList<QByteArray> backups = Backups(Snapshot());
            if (!setup.isEmpty() && backups.value(0) != setup)
                Fail("a regeneration did not keep the old list as the newest backup", QString::number(setup.size()));
        }
        return 0;
    }

    // The dialog's Add: a new course at the end, unless its path is there.
    const QString path = QStringLiteral("/srv/race/courses/added %1.crs").arg(lines.size());
    if (!course::IsPathInstalled(lines, path)) {
        const QStringList added = QStringList(lines) << QStringLiteral("Added course") << path;
        if (Run("add", [&] { course::WriteSetupLines(programDir, added); })) {
            ExpectList(added, "add");
            lines = added;
        }
    }

    // The dialog's Remove, of a listed course or of the first line after the header.
    const QList<course::InstalledCourse> courses = course::InstalledCourses(lines);
    const QString name = courses.isEmpty() ? lines.value(1) : courses[(size * 7) % courses.size()].name;
    const QStringList remaining = course::WithCourseRemoved(lines, name);
    if (remaining.size() > lines.size() || remaining.size() < lines.size() - 2 || remaining.value(0) != lines.value(0))
        Fail("a removal changed more than one course", name);
    if (remaining.size() != lines.size() && Run("remove", [&] { course::WriteSetupLines(programDir, remaining); }))
        ExpectList(remaining, "remove");
    return 0;
}
