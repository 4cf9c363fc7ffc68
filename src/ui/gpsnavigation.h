// The GPS in the main window: the "&Navigation" menu's GPS items, the GPS
// client, the GPS dialog and the steering window. Made by the main window
// once; it reaches the window only through its public controls, checks and
// signals.
//
//   "&GPS..."                      the GPS dialog (source, state, counters)
//   "&Reference position from GPS" Ctrl+G: the last fix into the position
//                                  fields, as if typed and left
//   "&Steer to buoys..."           the steering window
#pragma once

#include <QObject>
#include <QTimer>

class QAction;
class QMenu;
class QMenuBar;

namespace gps {
class Client;
}

namespace ui {

class TMainForm;
class TGpsForm;
class TSteerForm;

// The "&Navigation" menu of a menu bar, made between "&Options" and "&Help"
// when there is none yet.
QMenu* NavigationMenu(QMenuBar* bar);

class GpsNavigation : public QObject {
    Q_OBJECT

public:
    // Starts the client on the stored source kStartAfterPaintMs after the
    // window has painted for the first time (or at the first use of the
    // client, if earlier).
    static constexpr int kStartAfterPaintMs = 1000;
    explicit GpsNavigation(TMainForm* form);

    gps::Client* Client();
    TGpsForm* GpsForm();
    TSteerForm* SteerForm();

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
    void ResultShown();
    void ResultCleared();

    TMainForm* form_;
    gps::Client* client_;
    TGpsForm* gpsForm_ = nullptr;
    TSteerForm* steerForm_ = nullptr;
    bool haveResult_ = false;
    bool started_ = false;
    QTimer tick_;  // ages in the status texts
};

}  // namespace ui
