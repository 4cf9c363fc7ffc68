// An independent geodesic solution for the tests: GeodSolve from
// geographiclib-tools, run as a process over a batch of lines, and a reader
// of the grid's position texts written apart from the program's parser.
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

namespace geodsolve {

inline bool Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("GeodSolve")).isEmpty();
}

inline constexpr const char* kMissing = "GeodSolve (geographiclib-tools) is not installed";

// Runs GeodSolve with `options` on `lines` (one problem a line) and returns
// the numbers of each output line; empty when it fails.
inline QList<QList<double>> Run(const QStringList& options, const QStringList& lines)
{
    QProcess process;
    process.start(QStringLiteral("GeodSolve"), options + QStringList{QStringLiteral("-p"), QStringLiteral("9")});
    if (!process.waitForStarted())
        return {};
    process.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QList<QList<double>> out;
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QList<double> numbers;
        for (const QString& field : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            numbers.append(field.toDouble());
        out.append(numbers);
    }
    return out.size() == lines.size() ? out : QList<QList<double>>{};
}

// Fixed notation: GeodSolve does not read an exponent ("1e-13" is taken
// for some -12 degrees).
inline QString Number(double value)
{
    return QString::number(value, 'f', 15);
}

// Inverse problems: per pair {distance m, azimuth in 0..360}.
struct Inverse {
    double distance = 0;
    double bearing = 0;
};
inline QList<Inverse> Inverses(const QList<std::array<double, 4>>& problems)
{
    QStringList lines;
    for (const auto& p : problems)
        lines << Number(p[0]) + ' ' + Number(p[1]) + ' ' + Number(p[2]) + ' ' + Number(p[3]);
    QList<Inverse> out;
    for (const QList<double>& numbers : Run({QStringLiteral("-i")}, lines)) {
        double azi = numbers.value(0);
        if (azi < 0)
            azi += 360;
        out.append({numbers.value(2), azi});
    }
    return out;
}

// Direct problems {lat, lon, azimuth, distance m}: per problem {lat, lon},
// the longitude unrolled.
inline QList<std::array<double, 2>> Directs(const QList<std::array<double, 4>>& problems)
{
    QStringList lines;
    for (const auto& p : problems)
        lines << Number(p[0]) + ' ' + Number(p[1]) + ' ' + Number(p[2]) + ' ' + Number(p[3]);
    QList<std::array<double, 2>> out;
    for (const QList<double>& numbers : Run({QStringLiteral("-u")}, lines))
        out.append({numbers.value(0), numbers.value(1)});
    return out;
}

// A grid text "DD.MM,MMM X" or "DD.MM.SS,S X" in signed degrees.
inline std::optional<double> Degrees(const QString& text)
{
    static const QRegularExpression ddm(QStringLiteral("^(\\d+)\\.(\\d\\d),(\\d\\d\\d) ([NSEW])$"));
    static const QRegularExpression dms(QStringLiteral("^(\\d+)\\.(\\d\\d)\\.(\\d\\d),(\\d) ([NSEW])$"));
    double value = 0;
    QString side;
    if (const auto m = ddm.match(text); m.hasMatch()) {
        value = m.captured(1).toInt() + (m.captured(2).toInt() + m.captured(3).toInt() / 1000.0) / 60;
        side = m.captured(4);
    } else if (const auto s = dms.match(text); s.hasMatch()) {
        value = s.captured(1).toInt() + s.captured(2).toInt() / 60.0 +
                (s.captured(3).toInt() + s.captured(4).toInt() / 10.0) / 3600;
        side = s.captured(5);
    } else {
        return std::nullopt;
    }
    return side == QLatin1String("S") || side == QLatin1String("W") ? -value : value;
}

// The difference of two bearings in degrees, across north.
inline double BearingGap(double a, double b)
{
    const double d = std::fabs(std::fmod(a - b + 540.0, 360.0) - 180);
    return d;
}

}  // namespace geodsolve
