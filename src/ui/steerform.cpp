/*
 * Shows the bearing and distance from the latest GPS fix to each buoy in a table, and repeats
 * those of the current row in large type with the speed towards that buoy. ShowFix, ShowNoFix and
 * SetBuoys store their input, and Redraw works out the figures from it and from the unit_ and
 * variation_ callbacks, either of which may be unset. Redraws caused by fixes are spaced out
 * through lastRedraw_ and pending_. FitColumns shares out the table's width and must run again
 * when the buoys, the unit, the magnetic column or the viewport's width change.
 */
#include "ui/steerform.h"

#include "geodesy/bearingtext.h"
#include "gps/steer.h"
#include "platform/convert.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// QString::number writes a point whatever the locale, so the point is replaced by the separator in
// use.
QString Number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0)
        text.replace(QLatin1Char('.'), plat::DecimalSeparator());
    return text;
}

// Space left and right of a cell's text, in pixels.
constexpr int kCellPadding = 4;

// Cells of one short line: drawn with one drawText, without the style's
// general text layout (wrapping, icons), which took most of the time of a
// fix. Only a buoy name can be wider than its column (the figure columns
// hold their widest figure): it alone is elided.
class LineCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The highlight goes first, because drawText paints only the letters and a later fill
        // would cover them.
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QRect textRect = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        QString text = index.data(Qt::DisplayRole).toString();
        if (index.column() == 0)
            text = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
};

// The text with no-break spaces, so that a line is not wrapped inside it.
QString Unbroken(QString text)
{
    return text.replace(QLatin1Char(' '), QChar::Nbsp);
}

// Creates the item at first use and afterwards changes it only when the text differs, so that an
// unchanged figure causes no repaint at each fix.
void SetCell(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

}  // namespace

QString BearingText(double degrees)
{
    return geodesy::BearingText(degrees) + QChar(0x00B0);
}

// Unit 1 means nautical miles and any other value metres: 926 metres reads 0.5000 NM or 926.0 m.
QString DistanceText(double metres, int unit)
{
    return unit == 1 ? Number(metres / 1852, 4) + QStringLiteral(" NM") : Number(metres, 1) + QStringLiteral(" m");
}

// Metres per second become metres per hour, then nautical miles per hour: 5 * 3600 / 1852 is 9.72,
// shown as 9.7 kn.
QString SpeedText(double metresPerSecond)
{
    return Number(metresPerSecond * 3600 / 1852, 1) + QStringLiteral(" kn");
}

TSteerForm::TSteerForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SteerForm"));
    setWindowTitle(QStringLiteral("Steer to buoys"));
    UseToolWindowLook(this);
    // The two labels keep no accessible name of their own: a label's name
    // is then its text, and each new text is announced as a name change.
    StatusLabel = new QLabel(this);
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setWordWrap(true);
    StatusLabel->setAccessibleDescription(QStringLiteral("GPS state"));
    Buoys = new QTableWidget(0, 4, this);
    Buoys->setHorizontalHeaderLabels({QStringLiteral("Buoy"), QStringLiteral("Bearing (T)"),
                                      QStringLiteral("Bearing (Mag.)"), QStringLiteral("Distance")});
    Buoys->setAccessibleName(QStringLiteral("Buoys"));
    Buoys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Buoys->setSelectionBehavior(QAbstractItemView::SelectRows);
    Buoys->setSelectionMode(QAbstractItemView::SingleSelection);
    Buoys->verticalHeader()->hide();
    // Short one-line cells.
    Buoys->setWordWrap(false);
    // The table does not take ownership of its delegate, so the table is made its parent.
    Buoys->setItemDelegate(new LineCellDelegate(Buoys));
    // Stays hidden until Redraw finds a variation.
    Buoys->setColumnHidden(2, true);
    Buoys->viewport()->installEventFilter(this);
    Chosen = new QLabel(this);
    Chosen->setAlignment(Qt::AlignCenter);
    Chosen->setTextFormat(Qt::PlainText);
    Chosen->setWordWrap(true);
    Chosen->setAccessibleDescription(QStringLiteral("Chosen buoy"));
    // Needed for the green of an arrival: without it the label would not paint its palette's
    // Window colour.
    Chosen->setAutoFillBackground(true);
    Chosen->setMinimumHeight(120);
    bigFont_ = Chosen->font();
    bigFont_.setPointSize(bigFont_.pointSize() * 2);
    bigFont_.setBold(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    layout->addWidget(Buoys, 1);
    layout->addWidget(Chosen);
    resize(460, 420);

    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &TSteerForm::Redraw);
    // A change of selection redraws at once, without the wait that applies to fixes.
    connect(Buoys, &QTableWidget::itemSelectionChanged, this, &TSteerForm::Redraw);
    Redraw();
}

void TSteerForm::SetBuoys(const QList<SteerBuoy>& buoys)
{
    buoys_ = buoys;
    // Drops the old figures as well as the names; Redraw fills columns 1 to 3 again.
    Buoys->clearContents();
    Buoys->setRowCount(static_cast<int>(buoys_.size()));
    for (int r = 0; r < buoys_.size(); ++r)
        SetCell(Buoys, r, 0, buoys_[r].name);
    FitColumns();
    if (!buoys_.isEmpty())
        Buoys->selectRow(0);
    // With an empty list no row is selected above, so this call brings up the message for it.
    Redraw();
}

// The figure columns get their widest text, the name column what is left up to its longest name,
// and the distance column any surplus. With a viewport of 440, a bearing of 90, a distance of 80,
// names of 120 and no magnetic column, room is 350, the name gets 120 and the distance 230. At
// 220, room is 130 and the name shrinks to 50.
void TSteerForm::FitColumns()
{
    // Remembers the unit fitted for, so that Redraw can tell when the widths are out of date.
    const int unit = fittedUnit_ = unit_ ? unit_() : 0;
    const QFontMetrics metrics = Buoys->fontMetrics();
    const QHeaderView* header = Buoys->horizontalHeader();
    // A cell's text, its padding and the grid line.
    auto cell = [&](const QString& text) { return metrics.horizontalAdvance(text) + 2 * kCellPadding + 1; };
    auto fit = [&](int column, const QString& widest) {
        return std::max(header->sectionSizeHint(column), cell(widest));
    };

    int name = header->sectionSizeHint(0);
    for (const SteerBuoy& buoy : buoys_)
        name = std::max(name, cell(buoy.name));
    // The figures at their widest: bearings below 360, distances to 100 km
    // or 100 NM (a longer one has the rest of the row).
    const int bearing = fit(1, BearingText(358.8));
    const int magnetic = Buoys->isColumnHidden(2) ? 0 : fit(2, BearingText(358.8));
    // DistanceText takes metres, so the sample of 88.8888 NM is converted first.
    const int distance = fit(3, DistanceText(unit == 1 ? 88.8888 * 1852 : 88888.8, unit));
    // Never more than the full name width, as std::clamp needs its lower bound not to exceed the
    // upper one.
    const int shortestName = std::min(name, cell(QStringLiteral("MM") + QChar(0x2026)));

    const int room = Buoys->viewport()->width() - bearing - magnetic;
    const int nameWidth = std::clamp(room - distance, shortestName, name);
    Buoys->setColumnWidth(0, nameWidth);
    Buoys->setColumnWidth(1, bearing);
    if (magnetic > 0)
        Buoys->setColumnWidth(2, magnetic);
    Buoys->setColumnWidth(3, std::max(distance, room - nameWidth));
}

// Watches the viewport and not the form, because a scroll bar that appears or goes also changes
// the width there is to share. The event is passed on, so the table still handles it.
bool TSteerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Buoys->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

void TSteerForm::ShowChosen(const QString& text, bool figures)
{
    if (chosenFigures_ != figures) {
        chosenFigures_ = figures;
        // The window's own type for a message.
        Chosen->setFont(figures ? bigFont_ : QFont());
    }
    if (Chosen->text() != text)
        Chosen->setText(text);
}

// Stores the fix at once but draws it only if kMinRedrawMs has passed since the last Redraw.
// Otherwise the one-shot timer draws later; fixes arriving meanwhile just replace fix_, so the
// newest is the one drawn.
void TSteerForm::ShowFix(const gps::Fix& fix)
{
    fix_ = fix;
    if (!lastRedraw_.isValid() || lastRedraw_.elapsed() >= kMinRedrawMs) {
        Redraw();
        return;
    }
    if (!pending_.isActive())
        pending_.start(static_cast<int>(kMinRedrawMs - lastRedraw_.elapsed()));
}

// Draws without the wait used for fixes, so figures from a lost position do not linger. Repeating
// the same reason does nothing.
void TSteerForm::ShowNoFix(const QString& why)
{
    if (!fix_ && noFix_ == why)
        return;
    fix_.reset();
    noFix_ = why;
    Redraw();
}

void TSteerForm::SetStatus(const QString& text)
{
    if (StatusLabel->text() != text)
        StatusLabel->setText(text);
}

void TSteerForm::Redraw()
{
    // This drawing includes any fix the timer was waiting to show. Restarting lastRedraw_ makes
    // the spacing count from every redraw, whatever caused it.
    pending_.stop();
    lastRedraw_.start();
    const int unit = unit_ ? unit_() : 0;
    const std::optional<double> variation = variation_ ? variation_() : std::nullopt;
    bool refit = unit != fittedUnit_;
    // The column is shown exactly when there is a variation. This comes before FitColumns, which
    // gives a hidden column no width.
    if (Buoys->isColumnHidden(2) != !variation) {
        Buoys->setColumnHidden(2, !variation);
        refit = true;
    }
    if (refit)
        FitColumns();
    // It is -1 when there is no current row; then no row matches in the loop and the text below
    // asks for a choice.
    const int chosenRow = Buoys->currentRow();

    QString chosenText;
    bool arrived = false;
    for (int r = 0; r < buoys_.size(); ++r) {
        // Without a fix the names stay and the figures are blanked, so no old bearing can be read
        // as current.
        if (!fix_) {
            for (int c = 1; c < 4; ++c)
                SetCell(Buoys, r, c, QString());
            continue;
        }
        const geodesy::Measurement leg = geodesy::Measure(fix_->lat, fix_->lon, buoys_[r].lat, buoys_[r].lon);
        // When the leg has no defined bearing a dash stands in for it, while the distance is still
        // shown.
        const QString bearing = leg.defined ? BearingText(leg.trueBearingDeg) : QStringLiteral("-");
        const QString magnetic = leg.defined && variation
                                     ? BearingText(geodesy::MagneticBearing(leg.trueBearingDeg, *variation))
                                     : QString();
        const QString distance = DistanceText(leg.distanceMetres, unit);
        SetCell(Buoys, r, 1, bearing);
        SetCell(Buoys, r, 2, magnetic);
        SetCell(Buoys, r, 3, distance);
        // Reuses the strings of the row, so the large text and the table cannot disagree.
        if (r == chosenRow) {
            arrived = leg.distanceMetres <= kArrivedMetres;
            // A narrow window wraps the large type between the figures,
            // never inside one.
            chosenText = buoys_[r].name + QLatin1Char('\n') + Unbroken(bearing + QStringLiteral(" T"));
            if (variation)
                chosenText += QStringLiteral("   ") + Unbroken(magnetic + QStringLiteral(" Mag."));
            chosenText += QStringLiteral("   ") + Unbroken(distance) + QLatin1Char('\n');
            // An undefined bearing gives no direction to measure the speed along. The finite check
            // below turns such a value into words instead of a number.
            const double towards = leg.defined ? gps::SpeedTowards(*fix_, leg.trueBearingDeg) : gps::kUnknown;
            chosenText += std::isfinite(towards) ? Unbroken(SpeedText(towards)) + QStringLiteral(" towards it")
                                                 : QStringLiteral("speed towards it unknown");
        }
    }
    // The first condition that holds decides the message; only when none does is the text built in
    // the loop kept and set in large type.
    bool figures = false;
    if (buoys_.isEmpty())
        chosenText = QStringLiteral("No result shown");
    else if (!fix_)
        chosenText = noFix_;
    else if (chosenRow < 0)
        chosenText = QStringLiteral("Choose a buoy");
    else
        figures = true;
    ShowChosen(chosenText, figures);
    // The property remembers the last state, so the palette is replaced only on a change; unset,
    // it reads as false. Since arrived starts as false at each redraw, losing the fix or the
    // choice also removes the green. The palette is built from the form's own, which restores the
    // normal background.
    if (Chosen->property("arrived").toBool() != arrived) {
        QPalette palette = QWidget::palette();
        if (arrived)
            palette.setColor(QPalette::Window, QColor(0, 200, 0));
        Chosen->setPalette(palette);
        Chosen->setProperty("arrived", arrived);
    }
}

}  // namespace ui
