// Course files: any bytes are loaded or refused with a message. A loaded
// course must then serve everything the program does with it (diagram with
// every reference and wind text, calculation with every buoy as reference,
// length choices in both units) without one error.
#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "course/course.h"
#include "course/lengths.h"
#include "diagram/canvas.h"
#include "diagram/diagram.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

const QString& CoursePath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.crs"));
    return path;
}

// Reference positions at the corners of what the position fields accept.
struct Place {
    const char* latitude;
    const char* longitude;
};
constexpr Place kPlaces[] = {
    {"55.40,123 N", "012.30,000 E"},
    {"89.59,999 N", "179.59,999 W"},
    {"89.59,999 S", "179.59,999 E"},
    {"00.00,000 N", "000.00,000 E"},
};
constexpr int kWinds[] = {0, 45, 181, 359, 360};
// The wind field as it may stand while the diagram is drawn: typed, empty,
// half typed or not a number.
const char* const kWindTexts[] = {"", "0", "90", "359", "360", "-", "-45", "999", "4x"};

void Exercise(const course::CourseData& data)
{
    const int buoys = data.BuoyCount();
    QStringList names;
    for (int k = 0; k < buoys; ++k)
        names.append(data.PointLine(k, course::kPointName));

    // Length choices in both units, and lengths the field accepts: the first
    // and the last item of each, and those carried over from the other unit
    // as the options dialog does.
    QList<geo::Real48> lengths;
    const QStringList items[2] = {course::LengthItems(data.CourseHeader, 0), course::LengthItems(data.CourseHeader, 1)};
    for (int unit = 0; unit <= 1; ++unit) {
        if (items[unit].isEmpty())
            Fail("a loaded course offers no length", data.CourseHeader.join(u'|'));
        for (const QString& other : {items[1 - unit].first(), items[1 - unit].last()}) {
            const QString carried = course::CarryLengthText(other, unit, items[unit]);
            if (!calc::LengthInRange(carried, items[unit]) ||
                calc::LengthTyping(carried, items[unit]) != calc::Validity::Normal)
                Fail("a length carried into the other unit is out of range", other + QStringLiteral(" -> ") + carried);
            lengths.append(course::LengthToNM(plat::StrToFloat(carried), unit));
        }
        calc::LengthRangeMessage(items[unit]);
        lengths.append(course::LengthToNM(plat::StrToFloat(items[unit].first()), unit));
        lengths.append(course::LengthToNM(plat::StrToFloat(items[unit].last()), unit));
    }

    diagram::NullCanvas canvas;
    const diagram::DiagramInput blank{&data, {320, 40, 289, 185}, QString(), QString(), QString()};
    diagram::DrawCourseDiagram(canvas, blank, true);

    // Equal names draw and calculate alike: the first match is the reference.
    QSet<QString> seen;
    int round = 0;
    for (const QString& name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        for (const char* wind : kWindTexts) {
            const diagram::DiagramInput input{
                &data, {320, 40, 289, 185}, QStringLiteral("course"), name, QString::fromLatin1(wind)};
            diagram::DrawCourseDiagram(canvas, input, true);
        }

        // One combination of inputs per reference keeps big courses quick;
        // over the buoys they all come round.
        const Place& place = kPlaces[round % std::size(kPlaces)];
        calc::CalcInput input;
        input.course = &data;
        input.wind = kWinds[round % std::size(kWinds)];
        input.reference = name;
        input.buoyNames = names;
        input.lengthNM = lengths[round % lengths.size()];
        input.format = round % 2;
        input.refLatitude = geo::ParsePosition(QString::fromLatin1(place.latitude), false, 0);
        input.refLongitude = geo::ParsePosition(QString::fromLatin1(place.longitude), true, 0);
        calc::BuoyPositions positions;
        const calc::GridModel grid = calc::CalculateGrid(input, &positions);
        if (grid.RowCount() != buoys + 1 || positions.latitudes.size() != buoys)
            Fail("the grid does not hold one row per buoy", name);
        ++round;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString& path = CoursePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size)) != static_cast<qint64>(size))
            Fail("cannot write the temporary course file", path);
    }

    const course::CourseReadResult result = course::ReadCourseFile(path);
    if (!result.ok) {
        if (!result.message.startsWith(QStringLiteral("Coursefile: ") + course::AbsoluteCoursePath(path) +
                                       QStringLiteral(" contains ")))
            Fail("a refusal without its message", result.message);
        if (result.data.IsLoaded())
            Fail("a refused file left a course", result.message);
        return 0;
    }

    try {
        Exercise(result.data);
    } catch (const plat::Error& error) {
        Fail("a loaded course failed later", error.text());
    }
    return 0;
}
