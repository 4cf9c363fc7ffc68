// "Share with &mark boats...": the non-modal window that starts and stops
// the share server (share/shareserver.h), with its address, port and HTTPS
// choice (kept in the settings like the GPS source), the address to open as
// text and as a QR code, the count of connected devices and the
// certificate's fingerprint. Sharing is off at every start of the program
// and ends with it. Part of the module kelvane-share.so (ui/sharing.h).
#pragma once

#include "calc/shownresult.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace share {
class ShareServer;
}

namespace ui {

class TShareDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 8080;
    explicit TShareDialog(QWidget* parent = nullptr);

    QComboBox* AddressEdit = nullptr;
    QSpinBox* PortEdit = nullptr;
    QCheckBox* HttpsCheck = nullptr;
    QPushButton* StartButton = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* UrlLabel = nullptr;
    QLabel* QrLabel = nullptr;
    QLabel* DevicesLabel = nullptr;
    QLabel* FingerprintLabel = nullptr;

    share::ShareServer* Server() const { return server_; }
    // The result the phones see from now on.
    void Publish(const calc::ShownResult& shown);
    // The variation for the page's magnetic bearings, or none.
    void SetVariation(std::optional<double> eastDeg);

private:
    void StartClick();
    void ShowState();
    void SaveChoices();

    share::ShareServer* server_;
};

}  // namespace ui
