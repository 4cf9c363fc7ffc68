// TGpsForm: the GPS dialog. The user picks the source (none, gpsd, NMEA
// over TCP, NMEA from a serial device, a Signal K server with its device
// access token) and the outputs of the marks (into the Signal K server, NMEA
// 0183 out); the dialog shows the client's state, what it had to ignore, and
// what the outputs sent, live while it is open.
#pragma once

#include "gps/markoutputs.h"
#include "gps/source.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace gps {
class Client;
}

namespace ui {

class TGpsForm : public QDialog {
    Q_OBJECT

public:
    TGpsForm(gps::Client* client, QWidget* parent = nullptr);

    // Shows `source` in the controls.
    void SetSource(const gps::SourceChoice& source);
    // The source the controls describe.
    gps::SourceChoice ChosenSource() const;
    // Shows `outputs` in the controls; the Signal K fields take the server
    // of the outputs unless the source is a Signal K server (set it after
    // SetSource).
    void SetOutputs(const gps::OutputChoice& outputs);
    gps::OutputChoice ChosenOutputs() const;
    // The outputs whose state the dialog shows; none, and `why`, when they
    // cannot be made.
    void ShowOutputs(gps::SignalKMarks* marks, gps::NmeaMarks* nmea, const QString& why);
    // Refreshes the state and the counters.
    void Refresh();

    QRadioButton* NoGps = nullptr;
    QRadioButton* Gpsd = nullptr;
    QLineEdit* GpsdHost = nullptr;
    QSpinBox* GpsdPort = nullptr;
    QRadioButton* NmeaTcp = nullptr;
    QLineEdit* TcpHost = nullptr;
    QSpinBox* TcpPort = nullptr;
    QRadioButton* NmeaSerial = nullptr;
    QComboBox* SerialDevice = nullptr;
    QComboBox* SerialBaud = nullptr;
    QRadioButton* SignalK = nullptr;
    QLineEdit* SignalKHost = nullptr;
    QSpinBox* SignalKPort = nullptr;
    QLineEdit* SignalKToken = nullptr;
    QCheckBox* SendMarks = nullptr;
    QLabel* MarksLabel = nullptr;
    QCheckBox* NmeaOut = nullptr;
    QSpinBox* NmeaOutPort = nullptr;
    QComboBox* NmeaOutDevice = nullptr;
    QComboBox* NmeaOutBaud = nullptr;
    QLabel* NmeaOutLabel = nullptr;
    QTableWidget* NmeaNames = nullptr;
    QLabel* StateLabel = nullptr;
    QLabel* ClockLabel = nullptr;
    QLabel* CountersLabel = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Grows the dialog to the height its lines need at its width: the
    // wrapped state line needs more lines when its text gets longer, which
    // a window's minimum size does not follow by itself.
    void FitHeight();

    void RefreshOutputs();

    gps::Client* client_;
    QPointer<gps::SignalKMarks> marks_;
    QPointer<gps::NmeaMarks> nmea_;
    QString outputsWhy_;
    QTimer refresh_;
    QLabel* clockCaption_ = nullptr;
};

// The counters as the dialog lists them, one line each.
QString CountersText(const gps::Client& client);

}  // namespace ui
