#include "course/course.h"

#include "geo/real48.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace course {

namespace {

using geo::Extended;

// A diagram item may lie at most this many pixels from the frame's corner.
// The drawing refuses pixels beyond 2^30; half of that leaves room for the
// frame's own position and the fixed offsets of the symbols.
constexpr Extended kMaxPixelOffset = 536870912.0L;  // 2^29

// No two places on the Earth lie farther apart than half its circumference.
// A course whose buoys would lie farther apart than this at its longest
// length cannot be laid, and its positions would leave the range in which
// degrees are written.
constexpr Extended kMaxCourseSpanNM = 10800.0L;

// What the messages call each header line.
const char* const kHeaderNames[kHeaderLineCount] = {
    "course title",
    "start of the dotted course line",
    "end of the dotted course line",
    "shortest length",
    "length step",
    "longest length",
    "x of the wind symbol",
    "y of the wind symbol",
    "x of the north symbol",
    "y of the north symbol",
    "x of the boat symbol",
    "y of the boat symbol",
    "drawing scale",
    "number of buoys",
    "number of extra points",
};

const char* const kFieldNames[kRecordLineCount] = {"name", "x", "y", "label x", "label y"};

// A refused file: the text after "contains bad data: ".
struct BadData {
    QString what;
};

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Checks one course file's lines. Line numbers in the messages count from 1,
// as a text editor shows them.
class CourseCheck {
public:
    explicit CourseCheck(const QStringList& lines) : lines_(lines) {}

    // Header lines 13 and 14 (the two counts).
    void CheckCounts()
    {
        buoys_ = Count(kBuoyCount);
        extras_ = Count(kExtraPointCount);
    }

    qint64 Records() const { return static_cast<qint64>(buoys_) + extras_; }

    // Everything else; the file holds every record by now.
    void CheckRest()
    {
        for (int line = kCourseLineFrom; line < kBuoyCount; ++line)
            HeaderWhole(static_cast<HeaderLine>(line));
        CheckCourseLine(kCourseLineFrom);
        CheckCourseLine(kCourseLineTo);
        CheckLengths();
        scale_ = HeaderWhole(kDrawingScale);
        for (int line = kWindSymbolX; line <= kBoatSymbolY; ++line)
            CheckDrawable(HeaderWhole(static_cast<HeaderLine>(line)), static_cast<int>(line));
        CheckRecords();
        CheckSpan();
    }

private:
    QString Header(HeaderLine line) const
    {
        return QStringLiteral("line %1 (%2)").arg(line + 1).arg(QLatin1String(kHeaderNames[line]));
    }

    int HeaderWhole(HeaderLine line) const
    {
        int value = 0;
        if (!plat::TryStrToInt(lines_[line], value))
            throw BadData{Header(line) + QStringLiteral(" is not a whole number: ") + Quoted(lines_[line])};
        return value;
    }

    int Count(HeaderLine line) const
    {
        const int value = HeaderWhole(line);
        if (value < 0)
            throw BadData{Header(line) + QStringLiteral(" is below 0: ") + Quoted(lines_[line])};
        return value;
    }

    qsizetype RecordLine(qint64 record, PointField field) const
    {
        return kHeaderLineCount + kRecordLineCount * record + field;
    }

    QString Field(qint64 record, PointField field) const
    {
        const QString point =
            record < buoys_ ? QStringLiteral("buoy %1 %2")
                                  .arg(QString::number(record + 1), Quoted(lines_[RecordLine(record, kPointName)]))
                            : QStringLiteral("extra point %1").arg(record - buoys_ + 1);
        return QStringLiteral("line %1 (%2 of %3)")
            .arg(RecordLine(record, field) + 1)
            .arg(QLatin1String(kFieldNames[field]), point);
    }

    void CheckCourseLine(HeaderLine line) const
    {
        const int index = HeaderWhole(line);
        if (index >= 0 && index < Records())
            return;
        const QString range = Records() == 0 ? QStringLiteral("the file has no points")
                                             : QStringLiteral("the points are numbered 0 to %1").arg(Records() - 1);
        throw BadData{Header(line) + QStringLiteral(" names no point: ") + Quoted(lines_[line]) + QStringLiteral("; ") +
                      range};
    }

    void CheckLengths()
    {
        const int lengthMin = HeaderWhole(kLengthMin);
        const int lengthStep = HeaderWhole(kLengthStep);
        const int lengthMax = HeaderWhole(kLengthMax);
        if (lengthStep <= 0)
            throw BadData{Header(kLengthStep) + QStringLiteral(" is not greater than 0: ") +
                          Quoted(lines_[kLengthStep])};
        if (lengthMin > lengthMax)
            throw BadData{Header(kLengthMin) + QStringLiteral(" is greater than ") + Header(kLengthMax) +
                          QStringLiteral(": no length can be offered")};
        // 64 bits: LengthMax - LengthMin may exceed the int range.
        const qint64 steps = (static_cast<qint64>(lengthMax) - lengthMin) / lengthStep;
        if (steps + 1 > kMaxLengthItems)
            throw BadData{QStringLiteral("lines %1 to %2 (lengths) offer more than %3 lengths")
                              .arg(kLengthMin + 1)
                              .arg(kLengthMax + 1)
                              .arg(kMaxLengthItems)};
        const qint64 lastLength = lengthMin + steps * lengthStep;
        longestNM_ =
            std::max(std::fabs(static_cast<Extended>(lengthMin)), std::fabs(static_cast<Extended>(lastLength))) /
            1852.0L;
    }

    // A whole plane value the diagram scales: its pixel offset must stay
    // far inside the integer range.
    bool Drawable(Extended v) const
    {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        const Extended percent = geo::Real48::Store(scale_);
        return std::fabs(v * percent * 0.01L) <= kMaxPixelOffset;
    }

    void CheckDrawable(int v, int line) const
    {
        if (!Drawable(v))
            throw BadData{Header(static_cast<HeaderLine>(line)) + TooFar() + Quoted(lines_[line])};
    }

    static QString TooFar()
    {
        return QStringLiteral(" lies too far out to be drawn at the drawing scale of line %1: ").arg(kDrawingScale + 1);
    }

    Extended Real(qint64 record, PointField field) const
    {
        const QString& text = lines_[RecordLine(record, field)];
        long double value = 0;
        if (!plat::TryStrToFloat(text, value))
            throw BadData{Field(record, field) + QStringLiteral(" is not a number: ") + Quoted(text)};
        // The diagram rounds it to a whole number, halves to even.
        if (!Drawable(std::nearbyint(value)))
            throw BadData{Field(record, field) + TooFar() + Quoted(text)};
        return value;
    }

    void Whole(qint64 record, PointField field) const
    {
        const QString& text = lines_[RecordLine(record, field)];
        int value = 0;
        if (!plat::TryStrToInt(text, value))
            throw BadData{Field(record, field) + QStringLiteral(" is not a whole number: ") + Quoted(text)};
        // Only the buoys' labels are drawn.
        if (record < buoys_ && !Drawable(value))
            throw BadData{Field(record, field) + TooFar() + Quoted(text)};
    }

    void CheckRecords()
    {
        for (qint64 k = 0; k < Records(); ++k) {
            const Extended x = geo::Real48::Store(Real(k, kPointX));
            const Extended y = geo::Real48::Store(Real(k, kPointY));
            Whole(k, kLabelX);
            Whole(k, kLabelY);
            if (k < buoys_) {
                if (k == 0) {
                    left_ = right_ = x;
                    top_ = bottom_ = y;
                }
                left_ = std::min(left_, x);
                right_ = std::max(right_, x);
                top_ = std::min(top_, y);
                bottom_ = std::max(bottom_, y);
            }
        }
    }

    // The calculation puts the buoys at plane distance times the course
    // length times 0.01 nautical miles from the reference buoy; the diagonal
    // of the buoys' extent bounds every such distance.
    void CheckSpan() const
    {
        const Extended diagonal = std::sqrt((right_ - left_) * (right_ - left_) + (bottom_ - top_) * (bottom_ - top_));
        if (diagonal * longestNM_ * 0.01L > kMaxCourseSpanNM)
            throw BadData{
                QStringLiteral("the buoys lie too far apart: at the longest length (line %1) they would be more "
                               "than 10800 nautical miles apart")
                    .arg(kLengthMax + 1)};
    }

    const QStringList& lines_;
    int buoys_ = 0;
    int extras_ = 0;
    int scale_ = 0;
    Extended longestNM_ = 0;
    Extended left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
};

}  // namespace

int CourseData::HeaderInt(HeaderLine line) const
{
    return plat::StrToInt(plat::LineAt(CourseHeader, line));
}

const QString& CourseData::PointLine(int record, PointField field) const
{
    return plat::LineAt(CoursePoints, static_cast<qsizetype>(record) * kRecordLineCount + field);
}

QStringList CourseData::BuoyNames() const
{
    QStringList names;
    const int n = BuoyCount();
    names.reserve(n);
    for (int k = 0; k < n; ++k)
        names.append(PointLine(k, kPointName));
    return names;
}

QString AbsoluteCoursePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

CourseReadResult ReadCourseLines(const QStringList& lines)
{
    CourseReadResult result;
    if (lines.size() < kHeaderLineCount) {
        result.message = QStringLiteral("a bad header");
        return result;
    }
    try {
        CourseCheck check(lines);
        check.CheckCounts();
        if (lines.size() < kHeaderLineCount + kRecordLineCount * check.Records()) {
            result.message = QStringLiteral("bad data");
            return result;
        }
        check.CheckRest();
    } catch (const BadData& bad) {
        result.message = QStringLiteral("bad data: ") + bad.what;
        return result;
    }

    result.ok = true;
    result.data.CourseHeader = lines.mid(0, kHeaderLineCount);
    result.data.CoursePoints = lines.mid(kHeaderLineCount);
    return result;
}

CourseReadResult ReadCourseFile(const QString& path)
{
    const QString absolute = AbsoluteCoursePath(path);
    CourseReadResult result = ReadCourseLines(plat::LoadTextFile(absolute));
    if (!result.ok)
        result.message = QStringLiteral("Coursefile: ") + absolute + QStringLiteral(" contains ") + result.message;
    return result;
}

}  // namespace course
