// Course files: one course type, read only.
//
// A course file is 15 header lines, then point records of 5 lines each:
// BuoyCount buoy records, then ExtraPointCount extra point records; lines
// after the last record are ignored. The plane has x to the right, y downward,
// the wind coming from the top; 100 plane units are one course length.
// Values stay text in memory and are converted at each use; a file is checked
// completely when it is read, so that every later conversion succeeds.
#pragma once

#include <QString>
#include <QStringList>

namespace course {

// Header line numbers.
enum HeaderLine : int {
    kCourseTitle = 0,
    kCourseLineFrom = 1,
    kCourseLineTo = 2,
    kLengthMin = 3,
    kLengthStep = 4,
    kLengthMax = 5,
    kWindSymbolX = 6,
    kWindSymbolY = 7,
    kNorthSymbolX = 8,
    kNorthSymbolY = 9,
    kBoatSymbolX = 10,
    kBoatSymbolY = 11,
    kDrawingScale = 12,
    kBuoyCount = 13,
    kExtraPointCount = 14,
    kHeaderLineCount = 15,
};

// The most lengths a course may offer (LengthMin to LengthMax in steps of
// LengthStep); a course file that offers more is refused.
inline constexpr int kMaxLengthItems = 10000;

// Line numbers inside a point record.
enum PointField : int {
    kPointName = 0,
    kPointX = 1,
    kPointY = 2,
    kLabelX = 3,
    kLabelY = 4,
    kRecordLineCount = 5,
};

// The loaded course: header lines 0..14 and every line from 15 on, as text.
// Both empty means no course is loaded.
struct CourseData {
    QStringList CourseHeader;
    QStringList CoursePoints;

    bool IsLoaded() const { return !CourseHeader.isEmpty(); }
    // Integer header line (the file was checked when read).
    int HeaderInt(HeaderLine line) const;
    int BuoyCount() const { return HeaderInt(kBuoyCount); }
    int ExtraPointCount() const { return HeaderInt(kExtraPointCount); }
    // Line `field` of point record `record` (buoys first, then extra points).
    const QString& PointLine(int record, PointField field) const;
    // The names of the buoys (not the extra points), in file order.
    QStringList BuoyNames() const;
    // Every line of the course, header first, as the file held them.
    QStringList Lines() const { return CourseHeader + CoursePoints; }

    friend bool operator==(const CourseData&, const CourseData&) = default;
};

// Outcome of reading a course file.
struct CourseReadResult {
    bool ok = false;
    QString message;  // the error message when !ok
    CourseData data;  // filled only when ok
};

// The absolute form of a course path, as the messages name it.
QString AbsoluteCoursePath(const QString& path);

// Reads and checks a course file. The two size checks give
//   "Coursefile: <abs> contains a bad header"   (fewer than 15 lines)
//   "Coursefile: <abs> contains bad data"       (fewer lines than the records need)
// and a file malformed in any other way (a count below 0, a course-line index
// naming no record, a value line that is not a number of its kind, a length
// step of 0 or less, no length offered) gives one message naming the file and
// the fault. Throws plat::FileError when the file cannot be opened or read.
CourseReadResult ReadCourseFile(const QString& path);

// Checks the lines of a course held elsewhere (a saved set-up) as
// ReadCourseFile checks a file's lines. The message is what follows
// "contains " in ReadCourseFile's messages: "a bad header", "bad data" or
// "bad data: <the fault>".
CourseReadResult ReadCourseLines(const QStringList& lines);

}  // namespace course
