/*
 * Turns a set-up into checked JSON text and back, and compares its stored course with the course
 * file on disk. Reading goes from bytes through Parse, where Reader fetches the typed members, to
 * CheckSetup, which builds the course from its lines and judges the inputs against it. Writing
 * runs the same CheckSetup on a copy before it makes any text, so both directions refuse by the
 * same field rules. Inside, the first fault is thrown as a Fault; SetupFault hands its text back,
 * and SetupToJson and SetupFromJson turn it into a SetupError that names the file.
 */
#include "setup/setup.h"

#include "course/lengths.h"
#include "platform/files.h"
#include "platform/textfile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <utility>

namespace setup {

namespace {

// The values of "unit" and "format", each at the index of its meaning, as
// kelvane-calc's --unit and --format take them.
const QStringList kUnits = {QStringLiteral("m"), QStringLiteral("nm")};
const QStringList kFormats = {QStringLiteral("ddm"), QStringLiteral("dms")};

// The first fault found while reading; its text follows the file's name.
struct Fault {
    QString what;
};

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Counts the characters below 0x20, so a tab as well as a line break, and 0x7f. Letters beyond
// ASCII pass, and an empty text has none.
bool HasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A checked member of an object; `path` names it in messages ("inputs.wind").
class Reader {
public:
    Reader(const QJsonObject& object, QString path) : object_(object), path_(std::move(path)) {}

    // Only an absent key is "missing". A JSON null is a value that is there, so it passes here and
    // is refused by the caller's type check: a null wind gives "inputs.wind is not a string".
    QJsonValue Member(const char* key) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            throw Fault{Name(key) + QStringLiteral(" is missing")};
        return value;
    }

    QString Text(const char* key) const
    {
        const QJsonValue value = Member(key);
        if (!value.isString())
            throw Fault{Name(key) + QStringLiteral(" is not a string")};
        return value.toString();
    }

    QJsonObject Object(const char* key) const
    {
        const QJsonValue value = Member(key);
        if (!value.isObject())
            throw Fault{Name(key) + QStringLiteral(" is not an object")};
        return value.toObject();
    }

    // The position in the list is the number a Setup stores: "nm" in kUnits gives 1. The
    // comparison is exact, so "NM" is refused. The message names the first two choices, so a list
    // needs at least two entries, and a third would have to be added to the message.
    int Choice(const char* key, const QStringList& choices) const
    {
        const QString text = Text(key);
        const qsizetype index = choices.indexOf(text);
        if (index < 0)
            throw Fault{Name(key) + QLatin1Char(' ') + Quoted(text) + QStringLiteral(" is not ") + Quoted(choices[0]) +
                        QStringLiteral(" or ") + Quoted(choices[1])};
        return static_cast<int>(index);
    }

    QStringList Lines(const char* key) const
    {
        const QJsonValue value = Member(key);
        if (!value.isArray())
            throw Fault{Name(key) + QStringLiteral(" is not an array of strings")};
        const QJsonArray array = value.toArray();
        QStringList lines;
        lines.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue line = array.at(i);
            const QString where = Name(key) + QStringLiteral(" line %1").arg(i + 1);
            if (!line.isString())
                throw Fault{where + QStringLiteral(" is not a string")};
            // A course file's line never holds these: they end a line or the text.
            const QString text = line.toString();
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0)))
                throw Fault{where + QStringLiteral(" holds a line break or a NUL")};
            lines.append(text);
        }
        return lines;
    }

private:
    // The top object has an empty path, so its members go by their bare key, "version"; those of a
    // nested object get the prefix, "inputs.wind".
    QString Name(const char* key) const
    {
        return path_.isEmpty() ? QLatin1String(key) : path_ + QLatin1Char('.') + QLatin1String(key);
    }

    // A reference, not a copy: the object must outlive its Reader.
    const QJsonObject& object_;
    QString path_;
};

// JSON numbers arrive as doubles, so 1 and 1.0 are both accepted, 1.5 is "not a whole number", and
// 2 gives "version 2 is not 1". The 17 digits keep a large number from being rounded in the
// message.
void CheckVersion(const QJsonValue& value)
{
    if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
        throw Fault{QStringLiteral("version is not a whole number")};
    const double version = value.toDouble();
    if (version != kSetupVersion)
        throw Fault{QStringLiteral("version %1 is not %2, the version this program reads")
                        .arg(QString::number(version, 'g', 17))
                        .arg(kSetupVersion)};
}

// A field's refusal: its key, its text and the window's message.
[[noreturn]] void Refused(const char* key, const QString& text, const QString& message)
{
    throw Fault{QStringLiteral("inputs.") + QLatin1String(key) + QLatin1Char(' ') + Quoted(text) +
                QStringLiteral(" is refused: ") + message};
}

// A name or path: one line of Setup.dat, so not empty and without a line
// break or other control character.
void CheckLine(const char* key, const QString& text)
{
    if (text.isEmpty())
        throw Fault{QStringLiteral("course.") + QLatin1String(key) + QStringLiteral(" is empty")};
    if (HasControl(text))
        throw Fault{QStringLiteral("course.") + QLatin1String(key) + QStringLiteral(" holds a control character")};
}

// Checks the course's lines, stores them as s.course, then judges the texts
// with the window's leave checks in its field order (wind, course,
// reference, length, latitude, longitude); an empty text is accepted.
void CheckSetup(Setup& s, const QStringList& courseLines)
{
    CheckLine("name", s.courseName);
    CheckLine("path", s.coursePath);
    // Parse can only bring 0 or 1 here, through Choice. The range checks are for a Setup filled in
    // by a caller, and they keep the look-ups in kUnits and kFormats in SetupToJson within their
    // lists.
    if (s.unit < 0 || s.unit >= kUnits.size())
        throw Fault{QStringLiteral("inputs.unit %1 is out of range").arg(s.unit)};
    if (s.format < 0 || s.format >= kFormats.size())
        throw Fault{QStringLiteral("inputs.format %1 is out of range").arg(s.format)};

    if (const calc::LeaveCheck wind = calc::WindLeave(s.wind); wind.Refused())
        Refused("wind", s.wind, wind.message);
    course::CourseReadResult read = course::ReadCourseLines(courseLines);
    if (!read.ok)
        throw Fault{QStringLiteral("its course contains ") + read.message};
    // Must come before the checks below: the reference is judged against this course's buoy names
    // and the length against the items made from its header.
    s.course = std::move(read.data);
    if (const calc::LeaveCheck reference = calc::ChoiceCheck(s.reference, s.course.BuoyNames()); reference.Refused())
        Refused("reference", s.reference, reference.message);
    // The length items are made even when the length is empty, so a header that cannot be
    // converted refuses the set-up in either case, as a fault of the length. The Fault that
    // Refused throws inside the try is no ConvertError and passes the catch untouched.
    try {
        const QStringList items = course::LengthItems(s.course.CourseHeader, s.unit);
        if (const calc::LeaveCheck length = calc::LengthLeave(s.length, items, s.unit); length.Refused())
            Refused("length", s.length, length.message);
    } catch (const plat::ConvertError& e) {
        Refused("length", s.length, e.text());
    }
    // The flag tells PositionLeave which of the two it judges: false for the latitude, true for
    // the longitude.
    if (const calc::LeaveCheck latitude = calc::PositionLeave(s.latitude, false, s.format); latitude.Refused())
        Refused("latitude", s.latitude, latitude.message);
    if (const calc::LeaveCheck longitude = calc::PositionLeave(s.longitude, true, s.format); longitude.Refused())
        Refused("longitude", s.longitude, longitude.message);
}

// Fetches every key with its type before CheckSetup judges the texts, so a missing "course.path"
// is reported ahead of a wind the window would refuse.
Setup Parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw Fault{QStringLiteral("it is not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        throw Fault{QStringLiteral("it is not a JSON object")};
    const QJsonObject top = document.object();
    const Reader file(top, QString());
    // Checked ahead of the other keys, so that a file of another format is reported by its version
    // and not by a key it happens to lack.
    CheckVersion(file.Member("version"));

    // Kept in a named local because the Reader on the next line holds a reference to it; a
    // temporary would be gone before the first Text call. The same goes for courseObject.
    const QJsonObject inputsObject = file.Object("inputs");
    const Reader inputs(inputsObject, QStringLiteral("inputs"));
    const QJsonObject courseObject = file.Object("course");
    const Reader courseKeys(courseObject, QStringLiteral("course"));

    Setup s;
    s.wind = inputs.Text("wind");
    s.reference = inputs.Text("reference");
    s.length = inputs.Text("length");
    s.unit = inputs.Choice("unit", kUnits);
    s.latitude = inputs.Text("latitude");
    s.longitude = inputs.Text("longitude");
    s.format = inputs.Choice("format", kFormats);
    s.courseName = courseKeys.Text("name");
    s.coursePath = courseKeys.Text("path");
    const QStringList lines = courseKeys.Lines("contents");
    // Until this call s.course is still empty; CheckSetup fills it from the lines.
    CheckSetup(s, lines);
    return s;
}

QString Where(const QString& where)
{
    return Quoted(where);
}

}  // namespace

// The set borrows the course, so the Setup must outlive it and keep its place; passing a temporary
// would leave the pointer dangling.
calc::InputSet InputsOf(const Setup& setup)
{
    calc::InputSet set;
    set.course = &setup.course;
    set.wind = setup.wind;
    set.reference = setup.reference;
    set.length = setup.length;
    set.latitude = setup.latitude;
    set.longitude = setup.longitude;
    set.unit = setup.unit;
    set.format = setup.format;
    return set;
}

// Works on a copy, because CheckSetup replaces the course with one read anew from the lines. The
// size limit is not judged here but in SetupToJson, once the text exists.
std::optional<QString> SetupFault(const Setup& setup)
{
    try {
        Setup copy = setup;
        CheckSetup(copy, setup.course.Lines());
    } catch (const Fault& fault) {
        return fault.what;
    }
    return std::nullopt;
}

QByteArray SetupToJson(const Setup& setup, const QString& where)
{
    const auto refuse = [&](const QString& what) {
        return SetupError(QStringLiteral("Cannot save set-up ") + Where(where) + QStringLiteral(": ") + what);
    };
    // Has to come before the objects are built, since unit and format are used as list indexes
    // there.
    if (const std::optional<QString> fault = SetupFault(setup))
        throw refuse(*fault);

    const QJsonObject inputs{
        {QStringLiteral("wind"), setup.wind},
        {QStringLiteral("reference"), setup.reference},
        {QStringLiteral("length"), setup.length},
        {QStringLiteral("unit"), kUnits[setup.unit]},
        {QStringLiteral("latitude"), setup.latitude},
        {QStringLiteral("longitude"), setup.longitude},
        {QStringLiteral("format"), kFormats[setup.format]},
    };
    const QJsonObject courseObject{
        {QStringLiteral("name"), setup.courseName},
        {QStringLiteral("path"), setup.coursePath},
        {QStringLiteral("contents"), QJsonArray::fromStringList(setup.course.Lines())},
    };
    const QJsonObject top{
        {QStringLiteral("version"), kSetupVersion},
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("course"), courseObject},
    };
    // QJsonObject keeps its keys sorted, so the text has "course", "inputs", "version" in that
    // order, whatever the order above.
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    // Measured on the finished UTF-8 text with its indentation; exactly 1048576 bytes still pass.
    if (bytes.size() > kMaxSetupBytes)
        throw refuse(QStringLiteral("it would be larger than 1 MB (1048576 bytes), the most this program reads"));
    return bytes;
}

Setup SetupFromJson(const QByteArray& bytes, const QString& where)
{
    try {
        return Parse(bytes);
    } catch (const Fault& fault) {
        throw SetupError(QStringLiteral("Cannot read set-up ") + Where(where) + QStringLiteral(": ") + fault.what);
    }
}

void WriteSetupFile(const QString& path, const Setup& setup)
{
    // The text is made before WriteFileAtomically is entered, so a refused set-up throws while the
    // old file is still untouched.
    plat::WriteFileAtomically(path, SetupToJson(setup, plat::NativeAbsolutePath(path)));
}

Setup ReadSetupFile(const QString& path)
{
    // The limit applies to the reading itself, so an oversized file ends as a FileError and never
    // reaches the JSON parser.
    const QByteArray bytes = plat::ReadFileBytes(path, kMaxSetupBytes);
    return SetupFromJson(bytes, plat::NativeAbsolutePath(path));
}

// An absolute coursePath is used as it is and baseDir then has no effect; a relative one is joined
// to it, so "courses/a.txt" is looked for in the folder "courses" under baseDir.
QString CourseFilePath(const Setup& setup, const QString& baseDir)
{
    return plat::NativeAbsolutePath(QDir(baseDir).absoluteFilePath(setup.coursePath));
}

// Compares line by line, in order and exactly, without reading the file as a course: one added
// space is enough for Changed. Any FileError counts as Missing, so a file that exists but cannot
// be read does too.
CourseFileState CompareCourseFile(const Setup& setup, const QString& baseDir)
{
    const QString path = CourseFilePath(setup, baseDir);
    QStringList lines;
    try {
        lines = plat::SplitLines(plat::ReadFileBytes(path));
    } catch (const plat::FileError&) {
        return CourseFileState::Missing;
    }
    return lines == setup.course.Lines() ? CourseFileState::Same : CourseFileState::Changed;
}

}  // namespace setup
