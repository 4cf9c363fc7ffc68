// The GPS dialog for every reader: each input named for a screen reader,
// and every line of the state and the counters whole at any state text.
#include "gps/client.h"
#include "platform/modules.h"
#include "ui/gpsform.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

constexpr int kWaitMs = 20000;

gps::SourceChoice Serial(const QString& device)
{
    gps::SourceChoice choice;
    choice.kind = gps::SourceKind::NmeaSerial;
    choice.device = device;
    choice.baud = 4800;
    return choice;
}

}  // namespace

class TestGpsForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inputsAreNamedByTheirLabels();
    void noLineIsCutAtAnyStateText_data();
    void noLineIsCutAtAnyStateText();
};

void TestGpsForm::initTestCase() { plat::SetModuleFolder(QStringLiteral(KELVANE_MODULE_DIR)); }

void TestGpsForm::inputsAreNamedByTheirLabels()
{
    gps::Client client;
    ui::TGpsForm dialog(&client);
    // A chosen device and baud rate: the lists have a current text, which
    // is their value and not their name.
    dialog.SetSource(Serial("/dev/ttyUSB7"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const std::pair<QWidget*, QString> inputs[] = {
        {dialog.GpsdHost, "gpsd host"},
        {dialog.GpsdPort, "gpsd port"},
        {dialog.TcpHost, "NMEA 0183 over TCP host"},
        {dialog.TcpPort, "NMEA 0183 over TCP port"},
        {dialog.SerialDevice, "NMEA 0183 serial device"},
        {dialog.SerialBaud, "NMEA 0183 serial baud rate"},
    };
    for (const auto& [widget, name] : inputs) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(accessible, qPrintable(name));
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialDevice)->text(QAccessible::Value), QString("/dev/ttyUSB7"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialBaud)->text(QAccessible::Value), QString("4800"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.SerialBaud)->role(), QAccessible::ComboBox);
}

void TestGpsForm::noLineIsCutAtAnyStateText_data()
{
    QTest::addColumn<QString>("device");  // of a serial source that cannot be opened; empty: no source
    QTest::addColumn<QString>("state");   // what the state line shows, in part
    QTest::newRow("no source: one short line") << QString() << "No GPS source";
    QTest::newRow("device that cannot be opened: two lines") << "/nonexistent/ttyUSB0" << "trying again";
    QTest::newRow("long device path: several lines") << "/nonexistent/" + QString("serial-").repeated(20) + "port"
                                                     << "trying again";
}

// Each label gets at least the height its text needs at its width, and
// lies wholly inside the dialog, at the dialog's first opening.
void TestGpsForm::noLineIsCutAtAnyStateText()
{
    QFETCH(QString, device);
    QFETCH(QString, state);
    gps::Client client;
    gps::SourceChoice source;
    source.kind = gps::SourceKind::None;
    if (!device.isEmpty())
        source = Serial(device);
    client.SetSource(source);
    QTRY_VERIFY_WITH_TIMEOUT(client.StatusText().contains(state), kWaitMs);
    ui::TGpsForm dialog(&client);
    dialog.SetSource(source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    QVERIFY2(dialog.StateLabel->text().contains(state), qPrintable(dialog.StateLabel->text()));
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    QVERIFY(labels.contains(dialog.CountersLabel));
    for (const QLabel* label : labels) {
        if (label->isHidden())
            continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        const QString what = label->text().section('\n', 0, 0) + QString(": %1 px for %2").arg(label->height()).arg(needed);
        QVERIFY2(label->height() >= needed, qPrintable(what));
        QVERIFY2(dialog.rect().contains(label->geometry()), qPrintable(what));
    }
}

QTEST_MAIN(TestGpsForm)
#include "tst_gpsform.moc"
