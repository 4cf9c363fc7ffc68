#include "ui/gpsform.h"

#include "gps/client.h"
#include "gps/linkmaker.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace ui {

namespace {

QSpinBox* NewPortBox(QWidget* parent, int port)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, 65535);
    box->setValue(port);
    return box;
}

// Qt's own accessible combo box on Linux gives its current text as its name
// (it expects a label relation to name it), so a list without a label of
// its own would be read as "4800". A list of this dialog marked with
// kNamedList is a combo box named by its accessible name, its current text
// its value.
constexpr char kNamedList[] = "kelvaneNamedList";

class NamedListAccessible : public QAccessibleWidget {
public:
    explicit NamedListAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = Box()->isEditable();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedListFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->property(kNamedList).toBool())
        return new NamedListAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

TGpsForm::TGpsForm(gps::Client* client, QWidget* parent) : QDialog(parent), client_(client)
{
    setObjectName(QStringLiteral("GpsForm"));
    setWindowTitle(QStringLiteral("GPS"));
    UseToolWindowLook(this);

    NoGps = new QRadioButton(QStringLiteral("&No GPS"), this);
    Gpsd = new QRadioButton(QStringLiteral("gps&d at"), this);
    GpsdHost = new QLineEdit(QStringLiteral("localhost"), this);
    GpsdPort = NewPortBox(this, gps::kGpsdPort);
    NmeaTcp = new QRadioButton(QStringLiteral("NMEA 0183 over &TCP at"), this);
    TcpHost = new QLineEdit(this);
    TcpPort = NewPortBox(this, gps::kNmeaTcpPort);
    NmeaSerial = new QRadioButton(QStringLiteral("NMEA 0183 from &serial device"), this);
    // Marked before anything can ask for their accessible interfaces.
    static const bool factoryInstalled = (QAccessible::installFactory(NamedListFactory), true);
    Q_UNUSED(factoryInstalled);
    SerialDevice = new QComboBox(this);
    SerialDevice->setProperty(kNamedList, true);
    SerialDevice->setEditable(true);
    SerialBaud = new QComboBox(this);
    SerialBaud->setProperty(kNamedList, true);
    for (int baud : {4800, 9600, 19200, 38400, 57600, 115200})
        SerialBaud->addItem(QString::number(baud), baud);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {NoGps, Gpsd, NmeaTcp, NmeaSerial})
        group->addButton(button);

    // Each input is named for screen readers by the choice it belongs to.
    const QString gpsd = QStringLiteral("gpsd"), tcp = QStringLiteral("NMEA 0183 over TCP"),
                  serial = QStringLiteral("NMEA 0183 serial");
    GpsdHost->setAccessibleName(gpsd + QStringLiteral(" host"));
    GpsdPort->setAccessibleName(gpsd + QStringLiteral(" port"));
    TcpHost->setAccessibleName(tcp + QStringLiteral(" host"));
    TcpPort->setAccessibleName(tcp + QStringLiteral(" port"));
    SerialDevice->setAccessibleName(serial + QStringLiteral(" device"));
    SerialBaud->setAccessibleName(serial + QStringLiteral(" baud rate"));

    StateLabel = new QLabel(this);
    StateLabel->setWordWrap(true);
    ClockLabel = new QLabel(this);
    ClockLabel->setWordWrap(true);
    CountersLabel = new QLabel(this);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(NoGps, 0, 0, 1, 3);
    grid->addWidget(Gpsd, 1, 0);
    grid->addWidget(GpsdHost, 1, 1);
    grid->addWidget(GpsdPort, 1, 2);
    grid->addWidget(NmeaTcp, 2, 0);
    grid->addWidget(TcpHost, 2, 1);
    grid->addWidget(TcpPort, 2, 2);
    grid->addWidget(NmeaSerial, 3, 0);
    grid->addWidget(SerialDevice, 3, 1);
    grid->addWidget(SerialBaud, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("State:"), this), 4, 0, Qt::AlignTop);
    grid->addWidget(StateLabel, 4, 1, 1, 2);
    clockCaption_ = new QLabel(QStringLiteral("Receiver clock:"), this);
    grid->addWidget(clockCaption_, 5, 0, Qt::AlignTop);
    grid->addWidget(ClockLabel, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ignored input:"), this), 6, 0, Qt::AlignTop);
    grid->addWidget(CountersLabel, 6, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cancel);
    buttons->addWidget(Ok);
    grid->addLayout(buttons, 7, 0, 1, 3);
    clockCaption_->hide();
    ClockLabel->hide();

    refresh_.setInterval(500);
    connect(&refresh_, &QTimer::timeout, this, &TGpsForm::Refresh);
    connect(client_, &gps::Client::StateChanged, this, [this] {
        if (isVisible())
            Refresh();
    });
}

void TGpsForm::SetSource(const gps::SourceChoice& source)
{
    // The serial ports present now, the chosen one first.
    SerialDevice->clear();
    SerialDevice->addItems(gps::SerialPorts());
    SerialDevice->setCurrentText(source.device);
    SerialBaud->setCurrentIndex(std::max(0, SerialBaud->findData(source.baud)));
    if (SerialBaud->findData(source.baud) < 0) {
        SerialBaud->addItem(QString::number(source.baud), source.baud);
        SerialBaud->setCurrentIndex(SerialBaud->count() - 1);
    }
    switch (source.kind) {
    case gps::SourceKind::None: NoGps->setChecked(true); break;
    case gps::SourceKind::Gpsd: Gpsd->setChecked(true); break;
    case gps::SourceKind::NmeaTcp: NmeaTcp->setChecked(true); break;
    case gps::SourceKind::NmeaSerial: NmeaSerial->setChecked(true); break;
    }
    if (source.kind == gps::SourceKind::Gpsd) {
        GpsdHost->setText(source.host);
        GpsdPort->setValue(source.port);
    } else if (source.kind == gps::SourceKind::NmeaTcp) {
        TcpHost->setText(source.host);
        TcpPort->setValue(source.port);
    }
}

gps::SourceChoice TGpsForm::ChosenSource() const
{
    gps::SourceChoice choice;
    if (NoGps->isChecked()) {
        choice.kind = gps::SourceKind::None;
    } else if (NmeaTcp->isChecked()) {
        choice.kind = gps::SourceKind::NmeaTcp;
        choice.host = TcpHost->text().trimmed();
        choice.port = static_cast<quint16>(TcpPort->value());
    } else if (NmeaSerial->isChecked()) {
        choice.kind = gps::SourceKind::NmeaSerial;
        choice.device = SerialDevice->currentText().trimmed();
        choice.baud = SerialBaud->currentData().isValid() ? SerialBaud->currentData().toInt() : SerialBaud->currentText().toInt();
    } else {
        choice.kind = gps::SourceKind::Gpsd;
        choice.host = GpsdHost->text().trimmed();
        choice.port = static_cast<quint16>(GpsdPort->value());
    }
    if (choice.host.isEmpty())
        choice.host = QStringLiteral("localhost");
    if (choice.kind == gps::SourceKind::NmeaSerial && choice.device.isEmpty())
        choice.kind = gps::SourceKind::None;
    return choice;
}

void TGpsForm::Refresh()
{
    StateLabel->setText(client_->StatusText());
    const QString clock = client_->ClockText();
    ClockLabel->setText(clock);
    clockCaption_->setVisible(!clock.isEmpty());
    ClockLabel->setVisible(!clock.isEmpty());
    CountersLabel->setText(CountersText(*client_));
    FitHeight();
}

void TGpsForm::FitHeight()
{
    if (!isVisible())
        return;
    QLayout* grid = layout();
    grid->activate();
    const int needed = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width()) : grid->totalMinimumSize().height();
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

void TGpsForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitHeight();
}

void TGpsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Refresh();
    refresh_.start();
}

void TGpsForm::hideEvent(QHideEvent* event)
{
    refresh_.stop();
    QDialog::hideEvent(event);
}

QString CountersText(const gps::Client& client)
{
    const gps::Counters c = client.Counts();
    return QStringLiteral("%1 bad checksums\n%2 cut sentences\n%3 sentences with malformed coordinates\n"
                          "%4 overlong lines\n%5 lines with binary bytes\n"
                          "%6 fixes too far from the last\n%7 fixes held after a step of the receiver's clock\n"
                          "%8 gpsd reports without a usable position\n"
                          "%9 sentences or reports without a fix\n(%10 read)")
        .arg(c.badChecksum)
        .arg(c.cut)
        .arg(c.badCoordinates)
        .arg(c.overlong)
        .arg(c.binary)
        .arg(c.jumps)
        .arg(c.clockHeld)
        .arg(c.badReports)
        .arg(c.noFix)
        .arg(c.accepted);
}

}  // namespace ui
