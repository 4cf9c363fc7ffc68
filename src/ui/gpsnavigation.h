// The GPS in the main window: the "&Navigation" menu's GPS items, the GPS
// client, the GPS dialog, the steering window and the outputs of the marks
// into the boat's chart systems (sent at each change of the shown result). Made by the main window
// once, with its menu; it reaches the window only through its public
// controls, checks, shown result and signals.
//
//   "&GPS..."                      the GPS dialog (source, state, counters)
//   "&Reference position from GPS" Ctrl+G: the last fix into the position
//                                  fields, as if typed and left
//   "&Steer to buoys..."           the steering window
#pragma once

#include "calc/shownresult.h"
#include "gps/markoutputs.h"

#include <QObject>
#include <QTimer>

class QAction;
class QMenu;

namespace gps {
class Client;
}

namespace ui {

class TMainForm;
class TGpsForm;
class TSteerForm;

class GpsNavigation : public QObject {
    Q_OBJECT

public:
    // Starts the client on the stored source kStartAfterPaintMs after the
    // window has painted for the first time (or at the first use of the
    // client, if earlier).
    static constexpr int kStartAfterPaintMs = 1000;
    // Adds the GPS items to `menu`, the window's "&Navigation" menu.
    GpsNavigation(TMainForm* form, QMenu* menu);

    gps::Client* Client();
    TGpsForm* GpsForm();
    TSteerForm* SteerForm();
    // The outputs of the marks while switched on; nothing otherwise.
    gps::SignalKMarks* SignalKMarks() const { return marks_; }
    gps::NmeaMarks* NmeaMarks() const { return nmea_; }

    QAction* GpsSettings = nullptr;
    QAction* ReferenceFromGps = nullptr;
    QAction* SteerToBuoys = nullptr;

    void GpsSettingsClick();
    void ReferenceFromGpsClick();
    void SteerToBuoysClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartClient();
    void UpdateStatus();
    // The steering window to the buoys of `shown` (none when it is not shown).
    void ShowBuoys(const calc::ShownResult& shown);
    // Makes, moves or drops the outputs as `outputs` says, and sends the
    // shown result on those switched on.
    void ApplyOutputs(const gps::OutputChoice& outputs);

    TMainForm* form_;
    gps::Client* client_;
    TGpsForm* gpsForm_ = nullptr;
    TSteerForm* steerForm_ = nullptr;
    gps::SignalKMarks* marks_ = nullptr;
    gps::NmeaMarks* nmea_ = nullptr;
    gps::OutputChoice outputs_;
    QString outputsWhy_;
    bool started_ = false;
    QTimer tick_;  // ages in the status texts
};

}  // namespace ui
