/*
 * Lets the user choose where positions come from and where marks are sent, and shows the live
 * state of both. SetSource and SetOutputs fill the fields, ChosenSource and ChosenOutputs read
 * them back; the dialog itself applies nothing to the client. SetSource must run before
 * SetOutputs, because the Signal K host, port and token serve both the source and the marks
 * output, and SetOutputs looks at the selected source to decide who fills them. While the dialog
 * is visible, a timer and the change signals renew the labels, and the window grows to fit them.
 */
#include "ui/gpsform.h"

#include "gps/client.h"
#include "gps/linkmaker.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace ui {

namespace {

// Only lists carrying this property get the accessible interface below; other combo boxes of the
// program keep Qt's own.
constexpr char kNamedList[] = "kelvaneNamedList";

// The range leaves out port 0 and ends at the largest 16-bit value, so the casts to quint16 in
// ChosenSource and ChosenOutputs lose nothing.
QSpinBox* NewPortBox(QWidget* parent, int port)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, 65535);
    box->setValue(port);
    return box;
}

// Each item carries its rate as a number beside the text; ChooseBaud searches by that number and
// ChosenBaud returns it.
QComboBox* NewBaudList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setProperty(kNamedList, true);
    for (int baud : {4800, 9600, 19200, 38400, 57600, 115200})
        list->addItem(QString::number(baud), baud);
    return list;
}

// A rate that is not in the list is added at its end, so that a stored setting is shown and not
// replaced. With 14400 the list gets a seventh entry; choosing 14400 again finds that entry and
// adds none.
void ChooseBaud(QComboBox* list, int baud)
{
    if (list->findData(baud) < 0)
        list->addItem(QString::number(baud), baud);
    list->setCurrentIndex(list->findData(baud));
}

// Falls back to the text when the current item has no number; a text that is no number then gives
// 0.
int ChosenBaud(const QComboBox* list)
{
    return list->currentData().isValid() ? list->currentData().toInt() : list->currentText().toInt();
}

// Qt's own accessible combo box on Linux gives its current text as its name
// (it expects a label relation to name it), so a list without a label of
// its own would be read as "4800". A list of this dialog marked with
// kNamedList (before its first item, when Qt may make its interface) is a
// combo box named by its accessible name, its current text its value.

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
        // The base state is kept, and only what makes a list is added: whether it takes typing and
        // whether its popup is open at the moment.
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = Box()->isEditable();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        return s;
    }
    // Both actions open the popup. Other names are not announced, but doAction still passes them
    // to the base class.
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Returning null leaves the object to the other factories and to Qt's own interfaces, so this must
// stay the answer for everything unmarked.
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
    // The function's static variable installs the factory once, however often the dialog is made.
    Q_UNUSED(factoryInstalled);
    SerialDevice = new QComboBox(this);
    SerialDevice->setProperty(kNamedList, true);
    // Editable, so that a device missing from the list of ports can be typed.
    SerialDevice->setEditable(true);
    SerialBaud = NewBaudList(this);
    SignalK = new QRadioButton(QStringLiteral("Signal &K server at"), this);
    SignalKHost = new QLineEdit(QStringLiteral("localhost"), this);
    SignalKPort = NewPortBox(this, gps::kSignalKPort);
    SignalKToken = new QLineEdit(this);
    SignalKToken->setEchoMode(QLineEdit::Password);
    SignalKToken->setPlaceholderText(QStringLiteral("only for a server that asks for a login"));
    // One group for all five buttons: selecting a source clears the one before.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {NoGps, Gpsd, NmeaTcp, NmeaSerial, SignalK})
        group->addButton(button);

    SendMarks = new QCheckBox(QStringLiteral("Send &marks to the Signal K server"), this);
    MarksLabel = new QLabel(this);
    MarksLabel->setWordWrap(true);
    NmeaOut = new QCheckBox(QStringLiteral("NMEA 0183 &out on TCP port"), this);
    NmeaOutPort = NewPortBox(this, gps::kNmeaTcpPort);
    NmeaOutDevice = new QComboBox(this);
    NmeaOutDevice->setProperty(kNamedList, true);
    NmeaOutDevice->setEditable(true);
    // The inner line edit exists only once the list is editable, so this must follow setEditable.
    NmeaOutDevice->lineEdit()->setPlaceholderText(QStringLiteral("no serial device"));
    NmeaOutBaud = NewBaudList(this);
    NmeaOutLabel = new QLabel(this);
    NmeaOutLabel->setWordWrap(true);
    NmeaNames = new QTableWidget(0, 3, this);
    NmeaNames->setHorizontalHeaderLabels(
        {QStringLiteral("Buoy"), QStringLiteral("Sent as"), QStringLiteral("Changed")});
    NmeaNames->horizontalHeader()->setStretchLastSection(true);
    NmeaNames->verticalHeader()->hide();
    NmeaNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for the header and about three rows, even while the table is empty.
    NmeaNames->setMinimumHeight(NmeaNames->horizontalHeader()->sizeHint().height() * 4);

    // Each input is named for screen readers by the choice it belongs to.
    const QString gpsd = QStringLiteral("gpsd"), tcp = QStringLiteral("NMEA 0183 over TCP"),
                  serial = QStringLiteral("NMEA 0183 serial");
    GpsdHost->setAccessibleName(gpsd + QStringLiteral(" host"));
    GpsdPort->setAccessibleName(gpsd + QStringLiteral(" port"));
    TcpHost->setAccessibleName(tcp + QStringLiteral(" host"));
    TcpPort->setAccessibleName(tcp + QStringLiteral(" port"));
    SerialDevice->setAccessibleName(serial + QStringLiteral(" device"));
    SerialBaud->setAccessibleName(serial + QStringLiteral(" baud rate"));
    const QString signalK = QStringLiteral("Signal K"), out = QStringLiteral("NMEA 0183 out");
    SignalKHost->setAccessibleName(signalK + QStringLiteral(" host"));
    SignalKPort->setAccessibleName(signalK + QStringLiteral(" port"));
    SignalKToken->setAccessibleName(signalK + QStringLiteral(" access token"));
    NmeaOutPort->setAccessibleName(out + QStringLiteral(" TCP port"));
    NmeaOutDevice->setAccessibleName(out + QStringLiteral(" serial device"));
    NmeaOutBaud->setAccessibleName(out + QStringLiteral(" baud rate"));
    MarksLabel->setAccessibleName(QStringLiteral("Marks sent to the Signal K server"));
    NmeaOutLabel->setAccessibleName(QStringLiteral("NMEA 0183 sent"));
    NmeaNames->setAccessibleName(QStringLiteral("NMEA 0183 waypoint names"));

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

    // Three columns: the choice or caption, the address or device, the port or baud rate. Status
    // texts span the last two.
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
    grid->addWidget(SignalK, 4, 0);
    grid->addWidget(SignalKHost, 4, 1);
    grid->addWidget(SignalKPort, 4, 2);
    auto* tokenCaption = new QLabel(QStringLiteral("Device &access token:"), this);
    // The buddy makes the caption's shortcut key move the focus to the token field.
    tokenCaption->setBuddy(SignalKToken);
    grid->addWidget(tokenCaption, 5, 0, Qt::AlignRight);
    grid->addWidget(SignalKToken, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("State:"), this), 6, 0, Qt::AlignTop);
    grid->addWidget(StateLabel, 6, 1, 1, 2);
    clockCaption_ = new QLabel(QStringLiteral("Receiver clock:"), this);
    grid->addWidget(clockCaption_, 7, 0, Qt::AlignTop);
    grid->addWidget(ClockLabel, 7, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ignored input:"), this), 8, 0, Qt::AlignTop);
    grid->addWidget(CountersLabel, 8, 1, 1, 2);

    // The marks into the boat's chart systems.
    grid->addWidget(SendMarks, 9, 0, 1, 3);
    grid->addWidget(MarksLabel, 10, 1, 1, 2);
    grid->addWidget(NmeaOut, 11, 0);
    grid->addWidget(NmeaOutPort, 11, 1, Qt::AlignLeft);
    auto* deviceCaption = new QLabel(QStringLiteral("and serial &device"), this);
    deviceCaption->setBuddy(NmeaOutDevice);
    grid->addWidget(deviceCaption, 12, 0, Qt::AlignRight);
    grid->addWidget(NmeaOutDevice, 12, 1);
    grid->addWidget(NmeaOutBaud, 12, 2);
    grid->addWidget(NmeaOutLabel, 13, 1, 1, 2);
    grid->addWidget(NmeaNames, 14, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cancel);
    buttons->addWidget(Ok);
    grid->addLayout(buttons, 15, 0, 1, 3);
    // The clock lines stay out of sight until Refresh gets a clock text from the client.
    clockCaption_->hide();
    ClockLabel->hide();

    // Only the interval is set here; showEvent starts the timer and hideEvent stops it.
    refresh_.setInterval(500);
    connect(&refresh_, &QTimer::timeout, this, &TGpsForm::Refresh);
    // A change while the dialog is hidden can be ignored, because showEvent refreshes everything.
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
    // In an editable list this sets the text even when no item matches, so a device that is not
    // plugged in now is still shown and is returned by ChosenSource.
    SerialDevice->setCurrentText(source.device);
    ChooseBaud(SerialBaud, source.baud);
    switch (source.kind) {
    case gps::SourceKind::None:
        NoGps->setChecked(true);
        break;
    case gps::SourceKind::Gpsd:
        Gpsd->setChecked(true);
        break;
    case gps::SourceKind::NmeaTcp:
        NmeaTcp->setChecked(true);
        break;
    case gps::SourceKind::NmeaSerial:
        NmeaSerial->setChecked(true);
        break;
    case gps::SourceKind::SignalK:
        SignalK->setChecked(true);
        break;
    }
    // Only the fields of the chosen kind are filled. The others keep what they had: a gpsd source
    // leaves the TCP host and the Signal K token untouched.
    if (source.kind == gps::SourceKind::Gpsd) {
        GpsdHost->setText(source.host);
        GpsdPort->setValue(source.port);
    } else if (source.kind == gps::SourceKind::NmeaTcp) {
        TcpHost->setText(source.host);
        TcpPort->setValue(source.port);
    } else if (source.kind == gps::SourceKind::SignalK) {
        SignalKHost->setText(source.host);
        SignalKPort->setValue(source.port);
        SignalKToken->setText(source.token);
    }
}

void TGpsForm::SetOutputs(const gps::OutputChoice& outputs)
{
    SendMarks->setChecked(outputs.signalKMarks);
    // With Signal K as the source, SetSource has already filled these shared fields, and the
    // source's address must win over the one stored for the output.
    if (!SignalK->isChecked()) {
        SignalKHost->setText(outputs.signalKHost);
        SignalKPort->setValue(outputs.signalKPort);
        SignalKToken->setText(outputs.signalKToken);
    }
    NmeaOut->setChecked(outputs.nmeaOut);
    NmeaOutPort->setValue(outputs.nmeaPort);
    NmeaOutDevice->clear();
    // The empty entry lets the user go back to no serial device after choosing one.
    NmeaOutDevice->addItem(QString());
    NmeaOutDevice->addItems(gps::SerialPorts());
    NmeaOutDevice->setCurrentText(outputs.nmeaDevice);
    ChooseBaud(NmeaOutBaud, outputs.nmeaBaud);
}

// Reads all output fields whether or not their boxes are checked, so an output that is switched
// off keeps its settings. A host of blanks only is trimmed to nothing and becomes "localhost".
gps::OutputChoice TGpsForm::ChosenOutputs() const
{
    gps::OutputChoice outputs;
    outputs.signalKMarks = SendMarks->isChecked();
    outputs.signalKHost = SignalKHost->text().trimmed();
    if (outputs.signalKHost.isEmpty())
        outputs.signalKHost = QStringLiteral("localhost");
    outputs.signalKPort = static_cast<quint16>(SignalKPort->value());
    outputs.signalKToken = SignalKToken->text().trimmed();
    outputs.nmeaOut = NmeaOut->isChecked();
    outputs.nmeaPort = static_cast<quint16>(NmeaOutPort->value());
    outputs.nmeaDevice = NmeaOutDevice->currentText().trimmed();
    outputs.nmeaBaud = ChosenBaud(NmeaOutBaud);
    return outputs;
}

// May be called again whenever the outputs are replaced, with null for one that is not running;
// `why` is then shown in place of "off". The earlier outputs are disconnected first: passing the
// same object twice would otherwise refresh twice for each change.
void TGpsForm::ShowOutputs(gps::SignalKMarks* marks, gps::NmeaMarks* nmea, const QString& why)
{
    if (marks_)
        marks_->disconnect(this);
    if (nmea_)
        nmea_->disconnect(this);
    marks_ = marks;
    nmea_ = nmea;
    outputsWhy_ = why;
    // The casts to the common base let one loop connect both kinds.
    for (gps::MarksOutput* output : {static_cast<gps::MarksOutput*>(marks), static_cast<gps::MarksOutput*>(nmea)})
        if (output)
            connect(output, &gps::MarksOutput::Changed, this, [this] {
                if (isVisible())
                    RefreshOutputs();
            });
    if (isVisible())
        RefreshOutputs();
}

// The marks line also follows the check box as it stands in the dialog, before OK; the NMEA line
// depends only on whether that output exists.
void TGpsForm::RefreshOutputs()
{
    const QString off = outputsWhy_.isEmpty() ? QStringLiteral("off") : outputsWhy_;
    MarksLabel->setText(marks_ && SendMarks->isChecked() ? marks_->Status() : off);
    NmeaOutLabel->setText(nmea_ ? nmea_->Status() : off);
    const QList<nmeaout::NameEntry> names = nmea_ ? nmea_->Names() : QList<nmeaout::NameEntry>();
    // The row count is set before the cells are filled; without an output it becomes 0, which
    // empties the table.
    NmeaNames->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        const nmeaout::NameEntry& entry = names.at(row);
        const QString cells[] = {entry.buoy, entry.sent, entry.changes};
        for (int column = 0; column < 3; ++column) {
            // Cells are made once and reused, so that the refresh twice a second changes only
            // their texts.
            QTableWidgetItem* item = NmeaNames->item(row, column);
            if (!item)
                NmeaNames->setItem(row, column, item = new QTableWidgetItem);
            item->setText(cells[column]);
        }
    }
}

// gpsd is the last branch and so also the answer when no button is selected, as before the first
// SetSource.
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
        choice.baud = ChosenBaud(SerialBaud);
    } else if (SignalK->isChecked()) {
        choice.kind = gps::SourceKind::SignalK;
        choice.host = SignalKHost->text().trimmed();
        choice.port = static_cast<quint16>(SignalKPort->value());
        choice.token = SignalKToken->text().trimmed();
    } else {
        choice.kind = gps::SourceKind::Gpsd;
        choice.host = GpsdHost->text().trimmed();
        choice.port = static_cast<quint16>(GpsdPort->value());
    }
    // Applied to every kind, so the host is never empty, even where the kind has no use for one.
    if (choice.host.isEmpty())
        choice.host = QStringLiteral("localhost");
    // A serial source without a device cannot be opened and counts as no GPS: a device text of
    // blanks is trimmed to nothing and the kind becomes None, while the chosen baud rate stays in
    // the result.
    if (choice.kind == gps::SourceKind::NmeaSerial && choice.device.isEmpty())
        choice.kind = gps::SourceKind::None;
    return choice;
}

// FitHeight comes last, because the height needed depends on all the texts set before it,
// including those of RefreshOutputs.
void TGpsForm::Refresh()
{
    StateLabel->setText(client_->StatusText());
    const QString clock = client_->ClockText();
    ClockLabel->setText(clock);
    clockCaption_->setVisible(!clock.isEmpty());
    ClockLabel->setVisible(!clock.isEmpty());
    CountersLabel->setText(CountersText(*client_));
    RefreshOutputs();
    FitHeight();
}

// Grows the window when its texts need more room, but never shrinks it. If 520 is needed at a
// height of 480, both the minimum and the height become 520; if 500 is enough later, the minimum
// drops to 500 and the window stays at 520.
void TGpsForm::FitHeight()
{
    if (!isVisible())
        return;
    QLayout* grid = layout();
    // The layout must take in the changed texts before it is measured.
    grid->activate();
    // Wrapped labels get taller as the window gets narrower, so the height is asked for at the
    // present width.
    const int needed =
        grid->hasHeightForWidth() ? grid->totalHeightForWidth(width()) : grid->totalMinimumSize().height();
    // Resizing calls resizeEvent and so this method again; changing a size only when it differs
    // ends that recursion.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

// A new width wraps the labels differently, which can change the height needed.
void TGpsForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitHeight();
}

// The dialog already counts as visible here, so FitHeight takes effect. Refresh is called directly
// because the timer first fires only after half a second.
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

// Each arg() replaces the lowest marker left, so the calls must keep the order of the numbers in
// the text; %10 is read as ten, not as %1 and a zero. The counters are copied once, so all ten
// figures come from the same reading.
QString CountersText(const gps::Client& client)
{
    const gps::Counters c = client.Counts();
    return QStringLiteral(
               "%1 bad checksums\n%2 cut sentences\n%3 sentences with malformed coordinates\n"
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
