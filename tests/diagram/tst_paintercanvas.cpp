// The diagram drawn with the QPainter canvas into an image: real pixels of a
// red and a blue buoy circle, of the dotted course line, of a label's box and
// of the erase, and of lines in every direction.
#include "course/course.h"
#include "diagram/diagram.h"
#include "diagram/paintercanvas.h"
#include "platform/convert.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QRgb kBackground = qRgb(200, 200, 200);
const QRgb kFrameLine = qRgb(100, 100, 100);
const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kBluePixel = qRgb(0, 0, 255);
const QRgb kWhitePixel = qRgb(255, 255, 255);

// The bounding box of the pixels of one colour inside a search area.
QRect PixelsOf(const QImage& image, QRgb colour, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

QString PixelText(QRgb c)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

}  // namespace

class TestPainterCanvas : public QObject {
    Q_OBJECT

private slots:
    void lineToDrawsFromStartUpToNotIncludingEnd_data()
    {
        QTest::addColumn<QPoint>("step");  // per pixel along the line
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("dotted");
        const struct {
            const char* name;
            QPoint step;
        } directions[] = {{"right", {1, 0}},      {"left", {-1, 0}},     {"down", {0, 1}},       {"up", {0, -1}},
                          {"down-right", {1, 1}}, {"up-left", {-1, -1}}, {"down-left", {-1, 1}}, {"up-right", {1, -1}}};
        for (const auto& d : directions) {
            QTest::addRow("%s, solid", d.name) << d.step << 7 << false;
            QTest::addRow("%s, dotted", d.name) << d.step << 14 << true;
        }
    }

    void lineToDrawsFromStartUpToNotIncludingEnd()
    {
        QFETCH(QPoint, step);
        QFETCH(int, length);
        QFETCH(bool, dotted);
        const QPoint start(20, 20);
        const QPoint end = start + step * length;
        QImage image(41, 41, QImage::Format_RGB32);
        image.fill(kBackground);
        {
            QPainter painter(&image);
            diagram::PainterCanvas canvas(painter, QFont(QStringLiteral("Liberation Serif")));
            canvas.SetPen(diagram::kBlue, 1, dotted ? diagram::PenStyle::Dot : diagram::PenStyle::Solid);
            canvas.MoveTo(start.x(), start.y());
            canvas.LineTo(end.x(), end.y());
        }
        // Pixel i of the line is blue, or white in the gaps of a dotted pen
        // (3 on, 3 off, from the start); the end point and everything else
        // keep the background.
        QImage expected(image.size(), image.format());
        expected.fill(kBackground);
        for (int i = 0; i < length; ++i) {
            const QPoint pixel = start + step * i;
            expected.setPixel(pixel, dotted && i % 6 >= 3 ? kWhitePixel : kBluePixel);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixel(x, y) == expected.pixel(x, y),
                         qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(PixelText(image.pixel(x, y)), PixelText(expected.pixel(x, y)))));
    }

    void slantedLineToStartsAtItsStartAndStopsBeforeItsEnd_data()
    {
        QTest::addColumn<QPoint>("end");
        QTest::newRow("shallow, left and up") << QPoint(9, 16);
        QTest::newRow("steep, left and down") << QPoint(17, 29);
        QTest::newRow("shallow, right and down") << QPoint(31, 24);
        QTest::newRow("steep, right and up") << QPoint(23, 11);
    }

    void slantedLineToStartsAtItsStartAndStopsBeforeItsEnd()
    {
        QFETCH(QPoint, end);
        const QPoint start(20, 20);
        QImage image(41, 41, QImage::Format_RGB32);
        image.fill(kBackground);
        {
            QPainter painter(&image);
            diagram::PainterCanvas canvas(painter, QFont(QStringLiteral("Liberation Serif")));
            canvas.SetPen(diagram::kBlue, 1, diagram::PenStyle::Solid);
            canvas.MoveTo(start.x(), start.y());
            canvas.LineTo(end.x(), end.y());
        }
        const QPoint d = end - start;
        const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
        QCOMPARE(image.pixel(start), kBluePixel);
        QCOMPARE(image.pixel(end), kBackground);
        // One pixel per step along the major axis, each within half a pixel
        // of the exact line.
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != kBluePixel)
                    continue;
                ++count;
                const double t =
                    std::abs(d.x()) >= std::abs(d.y()) ? double(x - start.x()) / d.x() : double(y - start.y()) / d.y();
                QVERIFY2(t >= 0 && t < 1, qPrintable(QStringLiteral("pixel %1,%2 off the line").arg(x).arg(y)));
                const QPointF exact = QPointF(start) + QPointF(d) * t;
                QVERIFY(std::abs(exact.x() - x) <= 0.5 && std::abs(exact.y() - y) <= 0.5);
            }
        QCOMPARE(count, steps);
    }

    void drawsCirclesAndDottedLine()
    {
        plat::SetDecimalSeparator(QLatin1Char('.'));
        // Frame at (20, 20), 200 x 120. Buoy "Ref" at (50, 50) in red, "Other"
        // at (100, 50) in blue with its label at (230, 60), right of the
        // frame; extra points at (60, 150) and (121, 150), below the frame,
        // joined by the dotted line.
        course::CourseData c;
        c.CourseHeader =
            QStringList{"Image course", "2", "3", "500", "100", "2000", "0", "0", "0", "0", "0", "0", "100", "2", "2"};
        c.CoursePoints = QStringList{"Ref", "30", "30",  "0", "0", "Other", "80",  "30",  "210", "40",
                                     "P1",  "40", "130", "0", "0", "P2",    "101", "130", "0",   "0"};
        const diagram::FrameRect frame{20, 20, 200, 120};

        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(kBackground);
        QPainter painter(&image);
        painter.fillRect(QRect(20, 20, 200, 1), kFrameLine);  // top line
        painter.fillRect(QRect(20, 20, 1, 120), kFrameLine);  // left line
        {
            QFont font(QStringLiteral("Liberation Serif"));
            font.setBold(true);
            font.setPixelSize(15);
            diagram::PainterCanvas canvas(painter, font);
            diagram::DrawCourseDiagram(canvas, {&c, frame, "Image course", "Ref", ""}, true);
        }
        painter.end();

        // The erase keeps the left and top lines and reaches the last column
        // and row of the frame, no further.
        QCOMPARE(image.pixel(20, 60), kFrameLine);
        QCOMPARE(image.pixel(60, 20), kFrameLine);
        QCOMPARE(image.pixel(21, 21), kWhitePixel);
        QCOMPARE(image.pixel(219, 139), kWhitePixel);
        QCOMPARE(image.pixel(220, 60), kBackground);
        QCOMPARE(image.pixel(60, 140), kBackground);

        // Each circle occupies X-3..X+2 and Y-3..Y+2, outline in its colour,
        // inside white.
        const struct {
            int x, y;
            QRgb colour;
        } circles[] = {{50, 50, kRedPixel}, {100, 50, kBluePixel}};
        for (const auto& circle : circles) {
            const QRect area(circle.x - 10, circle.y - 10, 21, 21);
            QCOMPARE(PixelsOf(image, circle.colour, area), QRect(circle.x - 3, circle.y - 3, 6, 6));
            QCOMPARE(image.pixel(circle.x - 3, circle.y), circle.colour);
            QCOMPARE(image.pixel(circle.x + 2, circle.y - 1), circle.colour);
            QCOMPARE(image.pixel(circle.x, circle.y - 3), circle.colour);
            QCOMPARE(image.pixel(circle.x - 1, circle.y + 2), circle.colour);
            for (int y = circle.y - 2; y <= circle.y + 1; ++y)
                for (int x = circle.x - 2; x <= circle.x + 1; ++x)
                    QCOMPARE(image.pixel(x, y), kWhitePixel);
        }
        QCOMPARE(PixelsOf(image, kRedPixel, QRect(0, 0, 320, 240)), QRect(47, 47, 6, 6));

        // The dotted line from (60, 150) to (121, 150): 3 pixels blue, 3 white
        // (not the background), one pixel high; its end point, inside the
        // second extra point's white, is not drawn.
        for (int x = 62; x <= 120; ++x) {
            const QRgb expected = (x - 60) % 6 < 3 ? kBluePixel : kWhitePixel;
            QVERIFY2(image.pixel(x, 150) == expected,
                     qPrintable(QStringLiteral("x %1: %2").arg(x).arg(PixelText(image.pixel(x, 150)))));
            if (x < 118) {
                QCOMPARE(image.pixel(x, 149), kBackground);
                QCOMPARE(image.pixel(x, 151), kBackground);
            }
        }
        QCOMPARE(image.pixel(121, 150), kWhitePixel);

        // The label's top-left corner is at its point: a white box from there,
        // the blue letters inside it.
        QCOMPARE(image.pixel(230, 60), kWhitePixel);
        QCOMPARE(image.pixel(229, 60), kBackground);
        QCOMPARE(image.pixel(230, 59), kBackground);
        const QRect letters = PixelsOf(image, kBluePixel, QRect(222, 52, 90, 40));
        QVERIFY(!letters.isEmpty());
        QVERIFY2(letters.top() > 60 && letters.left() >= 230 && letters.bottom() < 60 + 20,
                 qPrintable(QStringLiteral("letters at %1,%2 %3x%4")
                                .arg(letters.x())
                                .arg(letters.y())
                                .arg(letters.width())
                                .arg(letters.height())));
        const QRect box = PixelsOf(image, kWhitePixel, QRect(222, 52, 90, 40));
        QCOMPARE(box.topLeft(), QPoint(230, 60));
        QVERIFY(box.contains(letters));
    }
};

QTEST_MAIN(TestPainterCanvas)
#include "tst_paintercanvas.moc"
