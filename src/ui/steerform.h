// TSteerForm: steering to the buoys of the shown result from the boat's
// live position. A window of its own, not modal. Every buoy gets its true
// bearing (and magnetic bearing when a variation is known) and its distance
// in the program's distance unit; the chosen row is repeated in large type
// with the speed made good towards the buoy, green within kArrivedMetres.
// Messages in place of the figures (no fix, no result) are in the normal
// type and wrap, so that no text widens the window.
#pragma once

#include "gps/fix.h"

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTableWidget;

namespace ui {

struct SteerBuoy {
    QString name;
    double lat = 0;  // signed degrees
    double lon = 0;
};

class TSteerForm : public QWidget {
    Q_OBJECT

public:
    static constexpr double kArrivedMetres = 10;

    explicit TSteerForm(QWidget* parent = nullptr);

    // The buoys of a shown result; an empty list empties the window.
    void SetBuoys(const QList<SteerBuoy>& buoys);
    // A new fix: the figures follow it (at most every kMinRedrawMs).
    void ShowFix(const gps::Fix& fix);
    // No usable fix: the figures go, the buoys stay.
    void ShowNoFix(const QString& why);
    void SetStatus(const QString& text);
    // The distance unit (0 meters, 1 nautical miles) and the variation in
    // degrees east, asked for at each redraw.
    void SetUnitSource(std::function<int()> unit) { unit_ = std::move(unit); }
    void SetVariationSource(std::function<std::optional<double>()> variation) { variation_ = std::move(variation); }

    // Redraws now with the last fix (the benchmark calls it directly).
    void Redraw();

    QLabel* StatusLabel = nullptr;
    QTableWidget* Buoys = nullptr;
    QLabel* Chosen = nullptr;

    static constexpr int kMinRedrawMs = 50;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The columns as wide as their texts; when the table is too narrow the
    // buoy names give way first (elided), then the table scrolls.
    void FitColumns();
    void ShowChosen(const QString& text, bool figures);

    QList<SteerBuoy> buoys_;
    std::optional<gps::Fix> fix_;
    QString noFix_ = QStringLiteral("No GPS fix");
    std::function<int()> unit_;
    std::function<std::optional<double>()> variation_;
    QElapsedTimer lastRedraw_;
    QTimer pending_;
    QFont bigFont_;
    bool chosenFigures_ = false;
    int fittedUnit_ = -1;
};

// Texts of the window, with the program's decimal separator. Distances
// carry a decimal more than the bearings window's: close to a mark the crew
// steers by the metre.
QString BearingText(double degrees);            // "123.4°" (geodesy::BearingText)
QString DistanceText(double metres, int unit);  // "1234.5 m", "0.6666 NM"
QString SpeedText(double metresPerSecond);      // "3.2 kn"

}  // namespace ui
