// Saved set-ups: the main window's inputs as typed and the course they were
// typed for, in a small JSON text file (suffix ".kvset") that can be opened
// again on another day, on another machine, or by kelvane-calc --setup.
//
// The file holds one object; key order does not matter and keys not named
// here are ignored:
//   "version"  1, the format of the file
//   "inputs"   the texts as typed: "wind", "reference", "length",
//              "latitude", "longitude" (each a string, "" for an empty
//              field), "unit" ("m" or "nm", of the length) and "format"
//              ("ddm" or "dms", of the positions)
//   "course"   "name" (as the Course field and Setup.dat name it), "path"
//              (as Setup.dat names it) and "contents" (the course file's
//              lines, an array of strings), so that the set-up stays usable
//              when the file is gone or changed
//
// A set-up is only accepted when the window would accept it: its course
// contents read as a course file, and every non-empty text passes its
// field's check (calc/inputcheck.h) against that course, unit and format.
// Empty texts are accepted, as the window accepts empty fields.
#pragma once

#include "calc/inputcheck.h"
#include "course/course.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace setup {

// The format this program writes and reads.
inline constexpr int kSetupVersion = 1;
// The largest set-up file read or written: 1 MB (1048576 bytes).
inline constexpr qint64 kMaxSetupBytes = qint64{1024} * 1024;
inline const QString kSetupSuffix = QStringLiteral("kvset");

// A set-up file that cannot be read or written for what it holds (not for
// the file system's reasons, which are plat::FileError). The text names the
// file and the first fault.
class SetupError : public plat::Error {
public:
    using plat::Error::Error;
};

struct Setup {
    QString wind, reference, length, latitude, longitude;  // as typed
    int unit = 0;                                          // of the length: 0 meters, 1 nautical miles
    int format = 0;                                        // of the positions: 0 DD.MM,MMM X, 1 DD.MM.SS,S X
    QString courseName;
    QString coursePath;         // as Setup.dat names it, maybe relative
    course::CourseData course;  // the course's lines, a checked course

    friend bool operator==(const Setup&, const Setup&) = default;
};

// The input set of the window's fields (points at setup.course).
calc::InputSet InputsOf(const Setup& setup);

// The first fault of a set-up, as the reading of its file would give it
// (without the file's name), or nothing when it would be accepted.
std::optional<QString> SetupFault(const Setup& setup);

// The file's text. Throws SetupError "Cannot save set-up "<where>": <fault>"
// for a set-up that would not be read back (SetupFault) or is larger than
// kMaxSetupBytes; `where` only names the file in the message.
QByteArray SetupToJson(const Setup& setup, const QString& where);

// The set-up a file's text holds. Throws SetupError
// "Cannot read set-up "<where>": <fault>" naming the first fault: not JSON
// (with the parser's offset), a missing key, a value of the wrong type, a
// version other than kSetupVersion, an unknown unit or format, a name or
// path with a control character, course contents that do not read as a
// course file, or a text its field would refuse.
Setup SetupFromJson(const QByteArray& bytes, const QString& where);

// Writes the set-up into `path`, atomically. Throws SetupError as
// SetupToJson does (nothing is written) and plat::FileError when the file
// cannot be written (the old file is then unchanged).
void WriteSetupFile(const QString& path, const Setup& setup);

// Reads a set-up file of at most kMaxSetupBytes. Throws plat::FileError
// when it cannot be read (or is larger), SetupError as SetupFromJson does.
Setup ReadSetupFile(const QString& path);

// How the course file at the set-up's path compares with the stored course.
enum class CourseFileState {
    Same,     // it reads as exactly the stored lines
    Missing,  // there is no readable regular file at the path
    Changed,  // it holds other lines (or is no longer a course file)
};

// Compares the file at setup.coursePath (a relative path taken from
// `baseDir`, as Setup.dat's paths are from the program directory) with the
// stored course. Reads the file; throws nothing.
CourseFileState CompareCourseFile(const Setup& setup, const QString& baseDir);

// The absolute path CompareCourseFile looks at.
QString CourseFilePath(const Setup& setup, const QString& baseDir);

}  // namespace setup
