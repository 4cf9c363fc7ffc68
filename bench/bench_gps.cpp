// One fix handled as the program handles it, on the offscreen platform:
// the bytes of an RMC and a GGA sentence through the line splitter, Qt's
// sentence reader, the jump filter, the two position texts in both formats,
// and the steering window's 20 rows and large display updated and painted.
// The same for a gpsd report (screen, libgps's reader, filter, texts, window).
// Yardstick, measured alongside: a plain QLineEdit given a text and painted.
// Each run ends with the paint the window system would do next.
//
// Goal: a fix handled in under 1 ms.
#include "bench.h"

#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/gpsdlink.h"
#include "gps/nmealines.h"
#include "gps/nmealink.h"
#include "platform/convert.h"
#include "ui/steerform.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gps.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray Nmea(const QByteArray& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Times `body(i)` for i = 0..runs-1; prints min, median and max in microseconds.
template <class Body>
std::vector<double> Times(const char* name, int runs, Body&& body)
{
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        body(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-52s min %8.1f  median %8.1f  max %8.1f us\n", name, sorted.front(), bench::Median(us),
                sorted.back());
    return sorted;
}

void Ratio(const char* name, const std::vector<double>& a, const std::vector<double>& b)
{
    std::printf("%-52s min %8.2f  median %8.2f  max %8.2f x\n", name, a.front() / b.front(),
                bench::Median(a) / bench::Median(b), a.back() / b.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));

    ui::TSteerForm steer;
    QList<ui::SteerBuoy> buoys;
    for (int k = 0; k < 20; ++k)
        buoys.append({QStringLiteral("B%1").arg(k), 55.66 + 0.001 * (k % 5), 12.57 + 0.002 * (k / 5)});
    steer.SetBuoys(buoys);
    steer.show();
    if (!QTest::qWaitForWindowExposed(&steer)) {
        std::printf("benchmark set-up failed: the steering window was not shown\n");
        return 1;
    }

    constexpr int kRuns = 400;
    gps::NmeaLineSplitter splitter;
    gps::NmeaFixReader reader;
    gps::FixFilter filter;
    qint64 clockMs = 0;
    auto handle = [&](gps::Fix fix) {
        fix.receivedMs = clockMs += 100;
        if (!filter.Accept(fix))
            std::printf("unexpected jump\n");
        bench::Keep(gps::FormatFix(fix, 0));
        bench::Keep(gps::FormatFix(fix, 1));
        steer.ShowFix(fix);
        steer.Redraw();
        // The paint the window system asks for next: only what changed.
        QApplication::processEvents();
    };

    const std::vector<double> nmea = Times("NMEA fix handled (RMC + GGA, 20 buoys)", kRuns, [&](int i) {
        const QString minutes = QString::number(40.1234 + i * 0.0001, 'f', 4);
        const QByteArray bytes = Nmea(QStringLiteral("GPRMC,1200%1.00,A,55%2,N,01234.5678,E,5.0,90.0,220626,,,A")
                                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                                          .arg(minutes)
                                          .toLatin1()) +
                                 Nmea(QStringLiteral("GPGGA,1200%1.00,55%2,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")
                                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                                          .arg(minutes)
                                          .toLatin1());
        QByteArray lines;
        splitter.Feed(bytes.constData(), bytes.size(), lines);
        for (const QByteArray& line : lines.split('\n'))
            if (!line.isEmpty())
                reader.Take(line + "\n");
        // The pause after the moment ends it, as in the link.
        handle(*reader.Flush());
    });

    filter.Reset();
    auto report = std::make_unique<gps_data_t>();
    const std::vector<double> gpsd = Times("gpsd report handled (TPV, 20 buoys)", kRuns, [&](int i) {
        const QByteArray line =
            QStringLiteral(
                "{\"class\":\"TPV\",\"device\":\"/dev/pts/1\",\"mode\":3,\"time\":\"2026-06-22T12:00:04.000Z\","
                "\"ept\":0.005,\"lat\":%1,\"lon\":12.576130000,\"altHAE\":52.0000,\"altMSL\":12.0000,"
                "\"epv\":27.600,\"track\":90.0000,\"speed\":2.572,\"eph\":17.100}")
                .arg(55.668723333 + i * 1e-6, 0, 'f', 9)
                .toLatin1();
        gps::Fix fix;
        if (gps::GpsdLink::ClassifyLine(line, *report, fix) != gps::GpsdLink::Report::Fix)
            std::printf("unexpected report\n");
        handle(fix);
    });

    // Where the time goes.
    gps::Fix still;
    still.lat = 55.669;
    still.lon = 12.576;
    still.mode = 3;
    Times("  of which the window's texts (Redraw)", kRuns, [&](int i) {
        still.lat += (i % 2 ? 1e-6 : -1e-6);
        steer.ShowFix(still);
        steer.Redraw();
    });
    Times("  of which the whole window painted (repaint)", kRuns, [&](int) { steer.repaint(); });

    QLineEdit plain;
    plain.show();
    (void)QTest::qWaitForWindowExposed(&plain);
    const std::vector<double> yardstick = Times("yardstick: QLineEdit setText + its paint", kRuns, [&](int i) {
        plain.setText(QString::number(i));
        QApplication::processEvents();
    });
    Ratio("NMEA fix handled / yardstick", nmea, yardstick);
    Ratio("gpsd report handled / yardstick", gpsd, yardstick);
    std::printf("%-52s %s\n", "goal: a fix handled in under 1 ms (median)",
                bench::Median(nmea) < 1000 && bench::Median(gpsd) < 1000 ? "met" : "NOT MET");
    return 0;
}
