// "Setup.dat" contents: any bytes split into lines, the header test, the
// installed pairs, the path test and the removal of a course, with what each
// promises about the lines it returns.
#include "course/setupfile.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

// The bytes the file is written with: each line and CR LF, in UTF-8.
QByteArray Written(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

void CheckRemoval(const QStringList& lines, const QString& name)
{
    const QStringList after = course::WithCourseRemoved(lines, name);
    qsizetype at = -1;
    for (qsizetype i = 1; i < lines.size() && at < 0; ++i)
        if (lines[i].compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    QStringList expected = lines;
    if (at >= 0)
        expected.remove(at, qMin<qsizetype>(2, lines.size() - at));
    if (after != expected)
        Fail("WithCourseRemoved removed the wrong lines", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = plat::SplitLines(bytes);
    for (const QString& line : lines)
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
            Fail("a line holds a line end or NUL", line);

    // What is written is read back as it was (a leading byte order mark is
    // the one thing a reading drops).
    if (!(lines.value(0).startsWith(QChar(0xFEFF))) && plat::SplitLines(Written(lines)) != lines)
        Fail("lines change when written and read again", lines.join(u'|'));

    const bool header = course::HasSetupHeader(lines);
    if (header != (!lines.isEmpty() && lines.first() == course::kSetupFileHeader))
        Fail("HasSetupHeader is wrong", lines.value(0));

    const QList<course::InstalledCourse> courses = course::InstalledCourses(lines);
    if (courses.size() != (lines.size() > 0 ? (lines.size() - 1) / 2 : 0))
        Fail("InstalledCourses has the wrong number of pairs", QString::number(courses.size()));
    // The first and last few courses: every one would make a long file slow.
    for (qsizetype k = 0; k < courses.size(); k = (k == 3 && courses.size() > 8) ? courses.size() - 4 : k + 1) {
        if (courses[k].name != lines[2 * k + 1] || courses[k].path != lines[2 * k + 2])
            Fail("InstalledCourses pairs the wrong lines", courses[k].name);
        if (!course::IsPathInstalled(lines, courses[k].path))
            Fail("an installed path is not found", courses[k].path);
        CheckRemoval(lines, courses[k].name);
        CheckRemoval(lines, courses[k].name.toUpper());
    }
    if (!lines.isEmpty())
        CheckRemoval(lines, lines.last());
    CheckRemoval(lines, QString());
    CheckRemoval(lines, course::kSetupFileHeader);
    return 0;
}
