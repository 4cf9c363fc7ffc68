// The course diagram on a recording canvas: positions and their rounding, the
// scale, colours, the order of drawing, the three symbols, and what a zero or
// a value that does not convert leaves out.
#include "diagram/recordingcanvas.h"

#include "course/course.h"
#include "diagram/diagram.h"
#include "platform/convert.h"

#include <QtTest>
#include <functional>
#include <utility>

using namespace diagramtest;
using course::CourseData;

namespace {

// The frame: L = 10, T = 40.
const diagram::FrameRect kFrame{10, 40, 289, 185};

// The positions are text, so a row can hold values such as "50,6" or "-7.5" and leave their
// conversion to the diagram. The fields stand in the order in which MakeCourse writes them out as
// the five lines of a record.
struct Record {
    QString name, x, y, labelX, labelY;
};

// Builds a course whose two record counts match its lists, with every symbol anchor 0. A test that
// wants a symbol, another scale or a broken count overwrites that header line afterwards.
CourseData MakeCourse(const QList<Record>& buoys, const QList<Record>& extras = {})
{
    CourseData c;
    c.CourseHeader = QStringList{"Test course",
                                 "0",
                                 "1",
                                 "500",
                                 "100",
                                 "2000",
                                 "0",
                                 "0",
                                 "0",
                                 "0",
                                 "0",
                                 "0",
                                 "100",
                                 QString::number(buoys.size()),
                                 QString::number(extras.size())};
    // Buoys go first and extra points follow in the same flat list, so a record's index runs on
    // across both: with two buoys, the first extra point is record 2. SetPoint and the course
    // line's indexes count this way.
    for (const QList<Record>* list : {&buoys, &extras})
        for (const Record& r : *list)
            c.CoursePoints << r.name << r.x << r.y << r.labelX << r.labelY;
    return c;
}

// One drawing: the course and the three texts the diagram reads.
struct Scene {
    // The members with no default stay empty: no reference buoy is named, and without a wind text
    // there is no north symbol. A test sets only what it is about.
    CourseData course;
    QString reference;
    QString wind;
    QString courseText = QStringLiteral("Test course");
};

// What came out of one call: the recorded canvas calls in order, and the title, which has no value
// when there was no course or no course text to draw.
struct Drawing {
    QStringList ops;
    std::optional<QString> title;
};

// Runs the diagram on a fresh canvas, so ops holds this drawing alone. With clear false the erase
// is not asked for. The scene is passed by pointer and only has to outlive the call.
Drawing Draw(const Scene& s, bool clear = true)
{
    RecordingCanvas canvas;
    Drawing d;
    d.title = diagram::DrawCourseDiagram(canvas, {&s.course, kFrame, s.courseText, s.reference, s.wind}, clear);
    d.ops = canvas.ops;
    return d;
}

// Buoys A and B, extra point E, the course line from B to E and all three
// symbols; reference A, wind 0.
Scene ReferenceScene()
{
    Scene s;
    // A is the reference buoy and lies off the course line, so a change to A's position touches
    // only its circle. B and E are the ends of the line, and a value there that does not convert
    // takes the line away too.
    s.course = MakeCourse({{"A", "50.4", "20.5", "56", "14"}, {"B", "120", "80", "126", "74"}},
                          {{"E", "60", "150", "0", "0"}});
    QStringList& h = s.course.CourseHeader;
    // The indexes count records from zero, buoys and extra points together: 1 is B and 2 is E,
    // which gives the line from 130,120 to 70,190.
    h[course::kCourseLineFrom] = "1";
    h[course::kCourseLineTo] = "2";
    h[course::kWindSymbolX] = "100";
    h[course::kWindSymbolY] = "20";
    h[course::kBoatSymbolX] = "200";
    h[course::kBoatSymbolY] = "150";
    h[course::kNorthSymbolX] = "250";
    h[course::kNorthSymbolY] = "30";
    s.reference = "A";
    s.wind = "0";
    return s;
}

// What the reference scene draws, item by item, in order.
const QList<std::pair<QString, QStringList>>& ReferenceItems()
{
    // The names are keys: the rows of the left-out tests list them to say which items must vanish,
    // so they have to match exactly. Positions are the scene's values plus the frame's corner: A
    // at 50,20 has its centre at 60,60, and a buoy's radius of 3 gives 57,57 to 63,63. E, an extra
    // point, has radius 2 and no label.
    static const QList<std::pair<QString, QStringList>> items{
        {"erase", {"fill 11,41 299,225 white"}},
        {"A circle", {"pen red 1 solid", "ellipse 57,57 63,63"}},  // 50.4, 20.5 drawn at 50, 20
        {"A label", {"font red 10", "text 66,54 A"}},
        {"B circle", {"pen blue 1 solid", "ellipse 127,117 133,123"}},
        {"B label", {"font blue 10", "text 136,114 B"}},
        {"E extra", {"pen blue 1 solid", "ellipse 68,188 72,192"}},
        {"course line", {"pen blue 1 dot", "move 130,120", "line 70,190"}},
        {"wind",
         {"pen blue 1 solid", "font blue 8", "move 110,60", "line 110,68", "line 107,65", "move 110,68", "line 113,65",
          "text 95,45 Wind"}},
        {"boat",
         {"pen blue 1 solid", "move 208,185", "line 208,194", "line 212,194", "line 212,185", "line 210,180",
          "line 208,185", "line 209,184"}},
        {"north",
         {"pen blue 1 solid", "font blue 8", "text 245,45 North", "move 260,70", "line 260,60", "line 256,64",
          "move 260,60", "line 264,64"}},
    };
    return items;
}

// Pen and font settings dropped: what was drawn, and where.
QStringList DrawnOnly(const QStringList& ops)
{
    // Comparing without the settings lets a test say that an item is gone without also fixing
    // whether its pen or font was still chosen.
    QStringList drawn;
    for (const QString& op : ops)
        if (!op.startsWith("pen ") && !op.startsWith("font "))
            drawn << op;
    return drawn;
}

// The drawing expected when the named items are gone: all the others unchanged and in their usual
// order. The erase is an item as well and stays unless it is named.
QStringList ReferenceDrawnWithout(const QStringList& missing)
{
    QStringList ops;
    for (const auto& [name, itemOps] : ReferenceItems())
        if (!missing.contains(name))
            ops << itemOps;
    return DrawnOnly(ops);
}

// Changes made to the reference scene by a test row.
using Change = std::function<void(Scene&)>;

// Returns the change instead of making it, since data rows are built before the scene exists;
// CheckItemsLeftOut applies it later. The capture is by value because the arguments are gone by
// then. The header line must already exist.
Change SetHeader(course::HeaderLine line, const QString& text)
{
    return [=](Scene& s) { s.course.CourseHeader[line] = text; };
}
// The record index counts buoys and extra points together: in the reference scene 0 is A, 1 is B
// and 2 is E.
Change SetPoint(int record, course::PointField field, const QString& text)
{
    return [=](Scene& s) { s.course.CoursePoints[record * course::kRecordLineCount + field] = text; };
}
Change SetWind(const QString& text)
{
    return [=](Scene& s) { s.wind = text; };
}
// Cuts the header to its first n lines, as in a damaged course; the point records stay whole.
Change KeepHeaderLines(int n)
{
    return [=](Scene& s) { s.course.CourseHeader = s.course.CourseHeader.mid(0, n); };
}
// Cuts in lines, not records, so a record can be left half complete: 7 keeps all of A but only the
// name and x of B.
Change KeepPointLines(int n)
{
    return [=](Scene& s) { s.course.CoursePoints = s.course.CoursePoints.mid(0, n); };
}

// The colour of the pen at each ellipse and of the font at each text.
QStringList ColoursDrawn(const QStringList& ops)
{
    // Pen and font are remembered as they change, because a circle or text takes the colour set
    // last before it. Positions are ignored, so the buoys of a test may lie on top of each other.
    QStringList colours;
    QString pen, font;
    for (const QString& op : ops) {
        // Splitting at spaces cuts a label at its first space: the buoy named "A " is reported as
        // "A". The rows for such names expect the short form.
        const QStringList words = op.split(' ');
        if (words[0] == "pen")
            pen = words[1];
        else if (words[0] == "font")
            font = words[1];
        else if (words[0] == "ellipse")
            colours << "circle " + pen;
        else if (words[0] == "text")
            colours << words[2] + " " + font;
    }
    return colours;
}

}  // namespace

// Lets a test row carry a Change through addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Change)

class TestDiagram : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The decimal separator is shared by the
    // whole program, so without this the comma row of buoyCircleCentre would change how later
    // tests read their numbers.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    // The one test that compares every call, pens and fonts included, for the full scene. The
    // left-out tests compare only what was drawn.
    void drawsEveryItemInOrder()
    {
        QStringList expected;
        for (const auto& item : ReferenceItems())
            expected << item.second;
        const Drawing d = Draw(ReferenceScene());
        QCOMPARE(d.ops, expected);
        QCOMPARE(d.title, std::optional<QString>("Test course"));
    }

    void scaleToPixels_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pixels");
        // Halves go to the even neighbour. The two rows 4.5 to 4 and 7.5 to 8 are needed together:
        // rounding halves up would give 5 and 8, and cutting off would give 4 and 7.
        QTest::newRow("100 percent keeps the value") << "100" << 37 << 37;
        QTest::newRow("150 percent: 3 gives 4.5, to even 4") << "150" << 3 << 4;
        QTest::newRow("150 percent: 5 gives 7.5, to even 8") << "150" << 5 << 8;
        QTest::newRow("150 percent: -3 gives -4.5, to even -4") << "150" << -3 << -4;
        QTest::newRow("50 percent: 5 gives 2.5, to even 2") << "50" << 5 << 2;
        // The stored 0.13 lies above 0.13, so 6.5 becomes a little more and rounds up.
        QTest::newRow("13 percent of 50 is 7 through the stored scale") << "13" << 50 << 7;
        // The stored 0.35 lies below 0.35; doubles give 11 here.
        QTest::newRow("35 percent of 30 is 10 through the stored scale") << "35" << 30 << 10;
        QTest::newRow("0 percent puts everything on the corner") << "0" << 250 << 0;
    }
    void scaleToPixels()
    {
        QFETCH(QString, scale);
        QFETCH(int, value);
        QFETCH(int, pixels);
        CourseData c = MakeCourse({});
        c.CourseHeader[course::kDrawingScale] = scale;
        QCOMPARE(diagram::ScaleToPixels(c, value), pixels);
    }

    void buoyCircleCentre_data()
    {
        // The separator is a column because the texts of x and y are read with the user's decimal
        // sign, which the test sets before it draws.
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<int>("centreX");  // from the frame's left
        QTest::addColumn<int>("centreY");  // from the frame's top
        // Both values are on the way to 50 and 20, but for different reasons: 50.4 is nearer to
        // 50, while 20.5 is a half and goes to the even 20. In the next row 21.5 goes to the even
        // 22.
        QTest::newRow("50.4 and 20.5 round to 50 and 20") << QChar('.') << "100"
                                                          << "50.4"
                                                          << "20.5" << 50 << 20;
        QTest::newRow("21.5 rounds to 22, 30.5000001 to 31") << QChar('.') << "100"
                                                             << "21.5"
                                                             << "30.5000001" << 22 << 31;
        // Nothing is clipped to the frame: with the corner at 10,40 the centre is at 2,28, and the
        // circle from -1,25 to 5,31 must still be drawn.
        QTest::newRow("negative positions lie outside the frame") << QChar('.') << "100"
                                                                  << "-7.5"
                                                                  << "-12" << -8 << -12;
        QTest::newRow("the user's decimal comma") << QChar(',') << "100"
                                                  << "50,6"
                                                  << "20,5" << 51 << 20;
        QTest::newRow("150 percent: 3 and 5 give 4 and 8") << QChar('.') << "150"
                                                           << "3"
                                                           << "5" << 4 << 8;
        QTest::newRow("150 percent after rounding: 2.6 is 3, gives 4") << QChar('.') << "150"
                                                                       << "2.6"
                                                                       << "5.4" << 4 << 8;
    }
    void buoyCircleCentre()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, scale);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(int, centreX);
        QFETCH(int, centreY);
        plat::SetDecimalSeparator(separator);
        Scene s;
        // The label position 0,0 keeps the label out, and the anchors of MakeCourse keep the
        // symbols out, so the circle is all that is drawn besides the erase.
        s.course = MakeCourse({{"A", x, y, "0", "0"}});
        s.course.CourseHeader[course::kDrawingScale] = scale;
        // The expected centre is built from whole pixels after scaling; the frame's corner is
        // added unscaled.
        const int cx = kFrame.left + centreX, cy = kFrame.top + centreY;
        QVERIFY(Draw(s).ops.contains(
            QStringLiteral("ellipse %1,%2 %3,%4").arg(cx - 3).arg(cy - 3).arg(cx + 3).arg(cy + 3)));
    }

    void referenceBuoyIsRed_data()
    {
        QTest::addColumn<QStringList>("buoys");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("colours");
        QTest::newRow("the first buoy") << QStringList{"A", "B"} << QStringList{} << "A"
                                        << QStringList{"circle red", "A red", "circle blue", "B blue"};
        QTest::newRow("two buoys with the reference name are both red")
            << QStringList{"A", "B", "A"} << QStringList{} << "A"
            << QStringList{"circle red", "A red", "circle blue", "B blue", "circle red", "A red"};
        QTest::newRow("names differing in case do not match")
            << QStringList{"a", "B"} << QStringList{} << "A"
            << QStringList{"circle blue", "a blue", "circle blue", "B blue"};
        // Shows that the names are compared untrimmed. The expected text is "A blue" without the
        // space because ColoursDrawn cuts labels at spaces.
        QTest::newRow("a trailing space does not match")
            << QStringList{"A ", "B"} << QStringList{} << "A"
            << QStringList{"circle blue", "A blue", "circle blue", "B blue"};
        QTest::newRow("a reference naming no buoy leaves all blue")
            << QStringList{"A", "B"} << QStringList{} << "Z"
            << QStringList{"circle blue", "A blue", "circle blue", "B blue"};
        // Only buoys are compared with the reference name. E gives a circle but no label entry,
        // although its label position 50,50 is not zero: extra points are drawn without their
        // names.
        QTest::newRow("an extra point with the reference name stays blue")
            << QStringList{"A"} << QStringList{"E"} << "E" << QStringList{"circle blue", "A blue", "circle blue"};
    }
    void referenceBuoyIsRed()
    {
        QFETCH(QStringList, buoys);
        QFETCH(QStringList, extras);
        QFETCH(QString, reference);
        QFETCH(QStringList, colours);
        // All positions are non-zero, so no circle or label is missing for that reason and the
        // colours can be compared as a complete list.
        QList<Record> b, e;
        for (const QString& name : buoys)
            b << Record{name, "20", "20", "30", "30"};
        for (const QString& name : extras)
            e << Record{name, "40", "40", "50", "50"};
        Scene s;
        s.course = MakeCourse(b, e);
        s.reference = reference;
        QCOMPARE(ColoursDrawn(Draw(s).ops), colours);
    }

    void noCourseOnlyErases_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("courseText");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QStringList>("ops");
        const QStringList erase{"fill 11,41 299,225 white"};
        // Each row takes away one thing only: here the course is loaded and just its text is
        // empty, in the next row it is the other way round. Either is enough to stop the drawing
        // and the title.
        QTest::newRow("no course text") << true << "" << true << erase;
        QTest::newRow("no course loaded") << false << "Test course" << true << erase;
        QTest::newRow("no course text, no erase: nothing at all") << true << "" << false << QStringList{};
    }
    void noCourseOnlyErases()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, courseText);
        QFETCH(bool, clear);
        QFETCH(QStringList, ops);
        Scene s = ReferenceScene();
        if (!loaded)
            s.course = CourseData{};
        s.courseText = courseText;
        const Drawing d = Draw(s, clear);
        QCOMPARE(d.ops, ops);
        QVERIFY(!d.title);
    }

    void eraseKeepsLeftAndTopFrameLines()
    {
        // The frame occupies columns 10..298 and rows 40..224; the fill leaves
        // out column 10 and row 40 and, being right/bottom-exclusive, ends at
        // column 298 and row 224.
        const diagram::PixelRect r = diagram::LayoutInnerRect(10, 40, 289, 185);
        // The corner moves in by one, while the far edges are plain sums: 10 + 289 = 299 and 40 +
        // 185 = 225.
        QCOMPARE(r.x1, 11);
        QCOMPARE(r.y1, 41);
        QCOMPARE(r.x2, 299);
        QCOMPARE(r.y2, 225);
        RecordingCanvas canvas;
        diagram::ClearCourseDiagram(canvas, kFrame);
        QCOMPARE(canvas.ops, QStringList{"fill 11,41 299,225 white"});
    }

    // Shares its columns and its check with badValuesLeaveItemOut. The values here are readable
    // and mean "not drawn"; those there cannot be used.
    void absentItems_data()
    {
        ItemsLeftOutColumns();
        AbsentRows();
    }
    void absentItems() { CheckItemsLeftOut(); }

    void courseLineIgnoresZeros()
    {
        // The end point's circle is absent (its y rounds to 0); the line still
        // goes there.
        Scene s = ReferenceScene();
        // 0.5 is a half and rounds to the even 0, so the line ends on the frame's top edge: 40 + 0
        // = 40.
        s.course.CoursePoints[2 * course::kRecordLineCount + course::kPointY] = "0.5";
        const QStringList ops = DrawnOnly(Draw(s).ops);
        QCOMPARE(ops.filter("ellipse").size(), 2);  // the two buoys only
        const qsizetype move = ops.indexOf("move 130,120");
        // Guards the index below: without a match move would be -1, and the next check would look
        // at the erase instead.
        QVERIFY(move >= 0);
        QCOMPARE(ops[move + 1], "line 70,40");
    }

    void absentSymbolsChangeNoSetting()
    {
        // No records and all three anchors 0: nothing but the erase, not even a pen.
        Scene s;
        s.course = MakeCourse({});
        // One coordinate of each anchor is set and the other stays 0, which alone must leave the
        // symbol out. The wind is given, so the north symbol cannot be missing for lack of it.
        s.course.CourseHeader[course::kWindSymbolX] = "100";
        s.course.CourseHeader[course::kBoatSymbolY] = "100";
        s.course.CourseHeader[course::kNorthSymbolX] = "100";
        s.wind = "45";
        QCOMPARE(Draw(s).ops, QStringList{"fill 11,41 299,225 white"});
    }

    void northArrow_data()
    {
        QTest::addColumn<QString>("wind");
        QTest::addColumn<QStringList>("strokes");  // after "North" at (245, 45); anchor X = 260, Y = 70
        // The upright arrow is a shaft of 10 pixels from 260,70 to 260,60 and two head strokes
        // that end 4 pixels to either side and 4 below the tip.
        const QStringList up{"move 260,70", "line 260,60", "line 256,64", "move 260,60", "line 264,64"};
        QTest::newRow("wind 0 points up") << "0" << up;
        // Raising moves the whole arrow, not just its start: for wind 90 the shaft lies at y 65 at
        // both ends, 5 above the anchor.
        QTest::newRow("wind 90 points left, raised by 5")
            << "90" << QStringList{"move 260,65", "line 250,65", "line 254,69", "move 250,65", "line 254,61"};
        QTest::newRow("wind 180 points down, raised by 10")
            << "180" << QStringList{"move 260,60", "line 260,70", "line 264,66", "move 260,70", "line 256,66"};
        QTest::newRow("wind 360 draws as 0") << "360" << up;
        // Not reduced: 720 has the signs of its own range, so the first head
        // stroke goes up and right.
        QTest::newRow("wind 720 drawn as given")
            << "720" << QStringList{"move 260,70", "line 260,60", "line 264,56", "move 260,60", "line 264,64"};
        // A negative wind is not raised either: the shaft starts at y 70, where wind 90 starts at
        // 65.
        QTest::newRow("wind -90 drawn as given")
            << "-90" << QStringList{"move 260,70", "line 250,70", "line 246,66", "move 250,70", "line 246,74"};
        QTest::newRow("leading spaces are read") << "  0" << up;
    }
    void northArrow()
    {
        QFETCH(QString, wind);
        QFETCH(QStringList, strokes);
        Scene s;
        s.course = MakeCourse({});
        s.course.CourseHeader[course::kNorthSymbolX] = "250";
        s.course.CourseHeader[course::kNorthSymbolY] = "30";
        s.wind = wind;
        // The whole list is compared, so the row also fixes that the pen and font are set before
        // the text, and the text is drawn before the arrow.
        const QStringList expected =
            QStringList{"fill 11,41 299,225 white", "pen blue 1 solid", "font blue 8", "text 245,45 North"} + strokes;
        QCOMPARE(Draw(s).ops, expected);
    }

    void northArrowStartRaised_data()
    {
        QTest::addColumn<int>("wind");
        QTest::addColumn<int>("raise");
        // The rows stand on both sides of each step: 0 up to 30, 2 from 31 to 50, 5 from 51 to
        // 100, 10 from 101 to 259, then back to 5 from 260, 2 from 320 and 0 from 330.
        const std::pair<int, int> rows[] = {{30, 0},   {31, 2},  {50, 2},  {51, 5},  {100, 5}, {101, 10},
                                            {259, 10}, {260, 5}, {319, 5}, {320, 2}, {329, 2}, {330, 0}};
        for (const auto& [w, raise] : rows)
            QTest::addRow("wind %d raised by %d", w, raise) << w << raise;
    }
    void northArrowStartRaised()
    {
        QFETCH(int, wind);
        QFETCH(int, raise);
        Scene s;
        s.course = MakeCourse({});
        s.course.CourseHeader[course::kNorthSymbolX] = "250";
        s.course.CourseHeader[course::kNorthSymbolY] = "30";
        s.wind = QString::number(wind);
        const QStringList ops = Draw(s).ops;
        // Entries 0 to 2 are the erase, the pen and the font. value() gives an empty text past the
        // end, so a missing symbol fails the comparison instead of reading outside the list.
        QCOMPARE(ops.value(3), "text 245,45 North");
        // Up is towards smaller y: wind 101, raised by 10, starts at 260,60.
        QCOMPARE(ops.value(4), QStringLiteral("move 260,%1").arg(70 - raise));
    }

    void badValuesLeaveItemOut_data()
    {
        ItemsLeftOutColumns();
        BadValueRows();
    }
    void badValuesLeaveItemOut() { CheckItemsLeftOut(); }

    void windNearIntLimitDoesNotOverflow()
    {
        Scene s = ReferenceScene();
        // The ends of the 32-bit range. Both are valid whole numbers, so unlike the texts in
        // BadValueRows they must not remove the north symbol; any step added to them or taken off
        // could leave the range.
        for (const char* wind : {"2147483647", "-2147483648"}) {
            s.wind = wind;
            QStringList ops;
            QVERIFY_THROWS_NO_EXCEPTION(ops = Draw(s).ops);
            QVERIFY2(ops.contains("text 245,45 North"), wind);
        }
    }

private:
    // The helpers stand outside the slots section, because QTest would run them as tests there.
    // Columns must exist before the first row is added, so both data functions call this first.
    void ItemsLeftOutColumns()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("missing");
    }

    void AbsentRows()
    {
        using namespace course;
        // The test for zero comes after rounding, so 0.4 counts as 0. The circle and the label are
        // judged separately, each by its own position.
        QTest::newRow("buoy x rounding to 0: no circle, label kept")
            << SetPoint(0, kPointX, "0.4") << QStringList{"A circle"};
        // A half again goes to the even neighbour, so -0.5 becomes 0, not -1.
        QTest::newRow("buoy y of -0.5 rounds to 0") << SetPoint(0, kPointY, "-0.5") << QStringList{"A circle"};
        QTest::newRow("label x 0: no label, circle kept") << SetPoint(0, kLabelX, "0") << QStringList{"A label"};
        QTest::newRow("label y 0") << SetPoint(1, kLabelY, "0") << QStringList{"B label"};
        QTest::newRow("wind anchor x 0") << SetHeader(kWindSymbolX, "0") << QStringList{"wind"};
        QTest::newRow("boat anchor y 0") << SetHeader(kBoatSymbolY, "0") << QStringList{"boat"};
        QTest::newRow("north anchor x 0") << SetHeader(kNorthSymbolX, "0") << QStringList{"north"};
        QTest::newRow("no wind text: no north symbol") << SetWind("") << QStringList{"north"};
    }

    void BadValueRows()
    {
        using namespace course;
        // Every item but the erase, for rows in which nothing of the course can be placed. An item
        // added to ReferenceItems has to be added here too.
        const QStringList all{"A circle",    "A label", "B circle", "B label", "E extra",
                              "course line", "wind",    "boat",     "north"};
        QTest::newRow("wind text 1a: no north symbol") << SetWind("1a") << QStringList{"north"};
        QTest::newRow("wind text 12.5: no north symbol") << SetWind("12.5") << QStringList{"north"};
        QTest::newRow("buoy x not a number: circle left out, label kept")
            << SetPoint(0, kPointX, "5x") << QStringList{"A circle"};
        // init() has set the point as separator, so "80,5" is not a number. B is the start of the
        // course line, which therefore goes as well; a zero there would leave the line in place.
        QTest::newRow("buoy y with the other decimal separator: its circle and the line")
            << SetPoint(1, kPointY, "80,5") << QStringList{"B circle", "course line"};
        QTest::newRow("buoy x beyond the integer range") << SetPoint(0, kPointX, "1e12") << QStringList{"A circle"};
        QTest::newRow("label x not a number") << SetPoint(1, kLabelX, "1O") << QStringList{"B label"};
        QTest::newRow("extra point x empty") << SetPoint(2, kPointX, "") << QStringList{"E extra", "course line"};
        // The scene has three records, 0 to 2, so 3 is the first index past the end.
        QTest::newRow("course line index beyond the records")
            << SetHeader(kCourseLineTo, "3") << QStringList{"course line"};
        QTest::newRow("negative course line index") << SetHeader(kCourseLineFrom, "-1") << QStringList{"course line"};
        QTest::newRow("course line index not a number") << SetHeader(kCourseLineFrom, "") << QStringList{"course line"};
        // The extra points follow the buoys in the same list, so without the number of buoys their
        // place is unknown too. The symbols depend only on the header and stay.
        QTest::newRow("buoy count not a number: no records drawn, symbols kept")
            << SetHeader(kBuoyCount, "two")
            << QStringList{"A circle", "A label", "B circle", "B label", "E extra", "course line"};
        QTest::newRow("extra point count not a number")
            << SetHeader(kExtraPointCount, "x") << QStringList{"E extra", "course line"};
        // Seven lines are A's five and two of B's. B is incomplete, so neither its circle nor its
        // label may be drawn, although its x is there.
        QTest::newRow("records missing from the lists")
            << KeepPointLines(7) << QStringList{"B circle", "B label", "E extra", "course line"};
        QTest::newRow("wind anchor not a number") << SetHeader(kWindSymbolY, "2O") << QStringList{"wind"};
        QTest::newRow("north anchor not a number") << SetHeader(kNorthSymbolX, "?") << QStringList{"north"};
        QTest::newRow("drawing scale not a number: only the erase") << SetHeader(kDrawingScale, "1OO") << all;
        QTest::newRow("buoy x near the int limit: left out, no wrap-around")
            << SetPoint(0, kPointX, "2147483600") << QStringList{"A circle"};
        // The value itself fits an int, but adding the frame's left edge does not: 2147483640 + 10
        // is 3 above the maximum of 2147483647.
        QTest::newRow("wind anchor near the int limit") << SetHeader(kWindSymbolX, "2147483640") << QStringList{"wind"};
        QTest::newRow("header cut short: only the erase") << KeepHeaderLines(3) << all;
    }

    // The body of both left-out tests. A failed check returns only from this helper, not from its
    // caller, so the slots do nothing after calling it.
    void CheckItemsLeftOut()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, missing);
        Scene s = ReferenceScene();
        change(s);
        Drawing d;
        QVERIFY_THROWS_NO_EXCEPTION(d = Draw(s));
        QCOMPARE(DrawnOnly(d.ops), ReferenceDrawnWithout(missing));
        // The title is returned even when only the erase was drawn, as with an unreadable scale: a
        // course that cannot be drawn still counts as a course, unlike the cases in
        // noCourseOnlyErases.
        QCOMPARE(d.title, std::optional<QString>("Test course"));
    }
};

// No GUI application is needed, since the drawing goes to a canvas that only records text.
QTEST_GUILESS_MAIN(TestDiagram)
#include "tst_diagram.moc"
