// TGpsForm: the GPS dialog. The user picks the source (none, gpsd, NMEA
// over TCP, NMEA from a serial device); the dialog shows the client's state
// and what it had to ignore, live while it is open.
#pragma once

#include "gps/source.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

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

    gps::Client* client_;
    QTimer refresh_;
    QLabel* clockCaption_ = nullptr;
};

// The counters as the dialog lists them, one line each.
QString CountersText(const gps::Client& client);

}  // namespace ui
