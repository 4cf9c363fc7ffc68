// Course diagram drawing: a course of 10,000 buoys drawn onto a canvas that
// does nothing (the diagram's own cost: text conversions, rounding, scaling)
// and onto a QImage through the painter canvas, alone and after reading the
// course file into its text lists, as a course choice does.
#include "bench.h"

#include "course/course.h"
#include "diagram/diagram.h"
#include "platform/convert.h"
#include "platform/textfile.h"

// The benchmark targets link the GUI-free libraries only; the painter canvas
// is compiled in here.
#include "diagram/paintercanvas.cpp"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kBuoys = 10000;

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.crs");
    plat::SaveTextFile(path, bench::CourseLines("Bench course", kBuoys));
    const course::CourseReadResult read = course::ReadCourseFile(path);
    if (!read.ok) {
        std::printf("course refused: %s\n", qPrintable(read.message));
        return 1;
    }
    const course::CourseData& data = read.data;
    const diagram::FrameRect frame{8, 150, 289, 185};
    const diagram::DiagramInput input{&data, frame, "Bench course", "B5000", "135"};

    QFont font(QStringLiteral("Liberation Serif"));
    font.setBold(true);
    font.setPixelSize(15);
    QImage image(622, 396, QImage::Format_RGB32);
    image.fill(Qt::lightGray);

    bench::Measure("ReadCourseFile, 10000 buoys", [&] {
        const course::CourseReadResult r = course::ReadCourseFile(path);
        bench::Keep(r.ok);
    });
    bench::Measure("DrawCourseDiagram, 10000 buoys, null canvas", [&] {
        diagram::NullCanvas canvas;
        const auto title = diagram::DrawCourseDiagram(canvas, input, true);
        bench::Keep(title);
    });
    bench::Measure("DrawCourseDiagram, 10000 buoys, QImage", [&] {
        QPainter painter(&image);
        diagram::PainterCanvas canvas(painter, font);
        const auto title = diagram::DrawCourseDiagram(canvas, input, true);
        bench::Keep(title);
    });
    bench::Measure("ReadCourseFile + DrawCourseDiagram on QImage", [&] {
        const course::CourseReadResult r = course::ReadCourseFile(path);
        QPainter painter(&image);
        diagram::PainterCanvas canvas(painter, font);
        const diagram::DiagramInput in{&r.data, frame, "Bench course", "B5000", "135"};
        const auto title = diagram::DrawCourseDiagram(canvas, in, true);
        bench::Keep(title);
    });
    return 0;
}
