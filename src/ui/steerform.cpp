#include "ui/steerform.h"

#include "geodesy/bearingtext.h"
#include "gps/steer.h"
#include "platform/convert.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

namespace {

QString Number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0)
        text.replace(QLatin1Char('.'), plat::DecimalSeparator());
    return text;
}

// Cells of one short line: drawn with one drawText, without the style's
// general text layout (wrapping, eliding, icons), which took most of the
// time of a fix.
class LineCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }
};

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

QString BearingText(double degrees) { return geodesy::BearingText(degrees) + QChar(0x00B0); }

QString DistanceText(double metres, int unit)
{
    return unit == 1 ? Number(metres / 1852, 4) + QStringLiteral(" NM") : Number(metres, 1) + QStringLiteral(" m");
}

QString SpeedText(double metresPerSecond) { return Number(metresPerSecond * 3600 / 1852, 1) + QStringLiteral(" kn"); }

TSteerForm::TSteerForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SteerForm"));
    setWindowTitle(QStringLiteral("Steer to buoys"));
    StatusLabel = new QLabel(this);
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setAccessibleName(QStringLiteral("GPS state"));
    Buoys = new QTableWidget(0, 4, this);
    Buoys->setHorizontalHeaderLabels({QStringLiteral("Buoy"), QStringLiteral("Bearing (T)"), QStringLiteral("Bearing (M)"),
                                      QStringLiteral("Distance")});
    Buoys->setAccessibleName(QStringLiteral("Buoys"));
    Buoys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Buoys->setSelectionBehavior(QAbstractItemView::SelectRows);
    Buoys->setSelectionMode(QAbstractItemView::SingleSelection);
    Buoys->verticalHeader()->hide();
    Buoys->horizontalHeader()->setStretchLastSection(true);
    // Short one-line cells: no wrapping and no eliding to work out at each
    // paint.
    Buoys->setWordWrap(false);
    Buoys->setTextElideMode(Qt::ElideNone);
    Buoys->setItemDelegate(new LineCellDelegate(Buoys));
    Buoys->setColumnHidden(2, true);
    Chosen = new QLabel(this);
    Chosen->setAlignment(Qt::AlignCenter);
    Chosen->setTextFormat(Qt::PlainText);
    Chosen->setAccessibleName(QStringLiteral("Chosen buoy"));
    Chosen->setAutoFillBackground(true);
    Chosen->setMinimumHeight(120);
    QFont big = Chosen->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Chosen->setFont(big);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    layout->addWidget(Buoys, 1);
    layout->addWidget(Chosen);
    resize(460, 420);

    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &TSteerForm::Redraw);
    connect(Buoys, &QTableWidget::itemSelectionChanged, this, &TSteerForm::Redraw);
    Redraw();
}

void TSteerForm::SetBuoys(const QList<SteerBuoy>& buoys)
{
    buoys_ = buoys;
    Buoys->clearContents();
    Buoys->setRowCount(static_cast<int>(buoys_.size()));
    for (int r = 0; r < buoys_.size(); ++r)
        SetCell(Buoys, r, 0, buoys_[r].name);
    if (!buoys_.isEmpty())
        Buoys->selectRow(0);
    Redraw();
}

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
    pending_.stop();
    lastRedraw_.start();
    const int unit = unit_ ? unit_() : 0;
    const std::optional<double> variation = variation_ ? variation_() : std::nullopt;
    if (Buoys->isColumnHidden(2) != !variation)
        Buoys->setColumnHidden(2, !variation);
    const int chosenRow = Buoys->currentRow();

    QString chosenText;
    bool arrived = false;
    for (int r = 0; r < buoys_.size(); ++r) {
        if (!fix_) {
            for (int c = 1; c < 4; ++c)
                SetCell(Buoys, r, c, QString());
            continue;
        }
        const geodesy::Measurement leg = geodesy::Measure(fix_->lat, fix_->lon, buoys_[r].lat, buoys_[r].lon);
        const QString bearing = leg.defined ? BearingText(leg.trueBearingDeg) : QStringLiteral("-");
        const QString magnetic =
            leg.defined && variation ? BearingText(geodesy::MagneticBearing(leg.trueBearingDeg, *variation)) : QString();
        const QString distance = DistanceText(leg.distanceMetres, unit);
        SetCell(Buoys, r, 1, bearing);
        SetCell(Buoys, r, 2, magnetic);
        SetCell(Buoys, r, 3, distance);
        if (r == chosenRow) {
            arrived = leg.distanceMetres <= kArrivedMetres;
            chosenText = buoys_[r].name + QLatin1Char('\n') + bearing + QStringLiteral(" T");
            if (variation)
                chosenText += QStringLiteral("   ") + magnetic + QStringLiteral(" M");
            chosenText += QStringLiteral("   ") + distance + QLatin1Char('\n');
            const double towards = leg.defined ? gps::SpeedTowards(*fix_, leg.trueBearingDeg) : gps::kUnknown;
            chosenText += std::isfinite(towards) ? SpeedText(towards) + QStringLiteral(" towards it")
                                                 : QStringLiteral("speed towards it unknown");
        }
    }
    if (buoys_.isEmpty())
        chosenText = QStringLiteral("No result shown");
    else if (!fix_)
        chosenText = noFix_;
    else if (chosenRow < 0)
        chosenText = QStringLiteral("Choose a buoy");
    if (Chosen->text() != chosenText)
        Chosen->setText(chosenText);
    if (Chosen->property("arrived").toBool() != arrived) {
        QPalette palette = QWidget::palette();
        if (arrived)
            palette.setColor(QPalette::Window, QColor(0, 200, 0));
        Chosen->setPalette(palette);
        Chosen->setProperty("arrived", arrived);
    }
}

}  // namespace ui
