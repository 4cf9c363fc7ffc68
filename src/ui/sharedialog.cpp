/*
 * Builds the window that starts and stops a share server, and keeps its controls in step with that
 * server. The constructor fills the address list, restores the saved choices and finishes with
 * ShowState. StartClick either stops a running server or gathers the choices into ShareOptions and
 * starts it. ShowState then derives the button, the locked inputs, the address, the QR code and
 * the device count from the server itself, so no separate running flag has to be kept right. It
 * also runs whenever the server reports a change in its live clients.
 */
#include "ui/sharedialog.h"

#include "share/certificate.h"
#include "share/qrcode.h"
#include "share/shareserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kAddressKey = QStringLiteral("share/address");
const QString kPortKey = QStringLiteral("share/port");
const QString kHttpsKey = QStringLiteral("share/https");

// Draws each module as a square of kScale pixels inside a white margin of kQuiet modules, which
// scanners need to find the code. A code 25 modules wide gives (25 + 8) * 5 = 165 pixels a side.
QPixmap QrPixmap(const share::QrCode& code)
{
    constexpr int kScale = 5, kQuiet = 4;
    const int side = (code.width + 2 * kQuiet) * kScale;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (int y = 0; y < code.width; ++y)
        for (int x = 0; x < code.width; ++x)
            if (code.Dark(x, y))
                painter.fillRect((x + kQuiet) * kScale, (y + kQuiet) * kScale, kScale, kScale, Qt::black);
    return pixmap;
}

}  // namespace

// The server is a child of the window and is destroyed with it. Closing the window only hides it,
// and a running server goes on.
TShareDialog::TShareDialog(QWidget* parent) : QWidget(parent, Qt::Window), server_(new share::ShareServer(this))
{
    setObjectName(QStringLiteral("ShareDialog"));
    setWindowTitle(QStringLiteral("Share with mark boats"));
    AddressEdit = new QComboBox(this);
    AddressEdit->setAccessibleName(QStringLiteral("Address"));
    // Offers the IPv4 addresses of the interfaces that are up. The item's text names the interface
    // for the user; its data holds the bare address, which is what StartClick and the settings
    // use.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol)
                AddressEdit->addItem(QStringLiteral("%1 (%2)").arg(ip.toString(), interface.humanReadableName()),
                                     ip.toString());
        }
    }
    // Adds the loopback address if no interface supplied it, so the list is not empty and index 0
    // can serve as the fallback below.
    if (AddressEdit->findData(QStringLiteral("127.0.0.1")) < 0)
        AddressEdit->addItem(QStringLiteral("127.0.0.1 (this computer only)"), QStringLiteral("127.0.0.1"));
    PortEdit = new QSpinBox(this);
    PortEdit->setRange(1, 65535);
    PortEdit->setAccessibleName(QStringLiteral("Port"));
    HttpsCheck = new QCheckBox(QStringLiteral("Secure page (&HTTPS, needed for the phones' own position)"), this);
    StartButton = new QPushButton(QStringLiteral("&Start sharing"), this);
    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextFormat(Qt::PlainText);
    UrlLabel = new QLabel(this);
    UrlLabel->setTextFormat(Qt::PlainText);
    UrlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    UrlLabel->setAccessibleName(QStringLiteral("Address to open"));
    QrLabel = new QLabel(this);
    QrLabel->setAccessibleName(QStringLiteral("QR code of the address"));
    DevicesLabel = new QLabel(this);
    FingerprintLabel = new QLabel(this);
    FingerprintLabel->setWordWrap(true);
    FingerprintLabel->setTextFormat(Qt::PlainText);
    FingerprintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Address:"), AddressEdit);
    form->addRow(QStringLiteral("&Port:"), PortEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(HttpsCheck);
    layout->addWidget(StartButton);
    layout->addWidget(StatusLabel);
    layout->addWidget(UrlLabel);
    layout->addWidget(QrLabel, 0, Qt::AlignHCenter);
    layout->addWidget(DevicesLabel);
    layout->addWidget(FingerprintLabel);

    QSettings settings;
    // A stored address that this computer no longer has is not found (-1), and the first entry is
    // taken instead.
    const int stored = AddressEdit->findData(settings.value(kAddressKey).toString());
    AddressEdit->setCurrentIndex(stored >= 0 ? stored : 0);
    // The spin box clamps to its range, so a stored value that is not a number reads as 0 and
    // becomes port 1.
    PortEdit->setValue(settings.value(kPortKey, kDefaultPort).toInt());
    HttpsCheck->setChecked(settings.value(kHttpsKey, false).toBool());

    connect(StartButton, &QPushButton::clicked, this, &TShareDialog::StartClick);
    connect(server_, &share::ShareServer::LiveClientsChanged, this, &TShareDialog::ShowState);
    ShowState();
}

// Handed on whether or not sharing is on; the window keeps no copy of the result.
void TShareDialog::Publish(const calc::ShownResult& shown)
{
    server_->Publish(shown);
}

void TShareDialog::SetVariation(std::optional<double> eastDeg)
{
    server_->SetVariation(eastDeg);
}

void TShareDialog::SaveChoices()
{
    QSettings settings;
    // Stores the item's data and not its text, because the constructor looks the address up with
    // findData.
    settings.setValue(kAddressKey, AddressEdit->currentData().toString());
    settings.setValue(kPortKey, PortEdit->value());
    settings.setValue(kHttpsKey, HttpsCheck->isChecked());
}

void TShareDialog::StartClick()
{
    if (server_->IsRunning()) {
        server_->Stop();
        StatusLabel->setText(QStringLiteral("Sharing stopped."));
        ShowState();
        return;
    }
    // Saved before the start is tried, so the choices are kept even when it fails.
    SaveChoices();
    share::ShareOptions options;
    options.address = QHostAddress(AddressEdit->currentData().toString());
    options.port = static_cast<quint16>(PortEdit->value());
    options.https = HttpsCheck->isChecked();
    QString error;
    // Removes the fingerprint of an earlier attempt before this one can fail.
    FingerprintLabel->clear();
    if (options.https) {
        const share::ShareCertificate cert = share::LoadOrMakeCertificate(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), options.address, &error);
        // A null certificate means failure, with the reason in error. The server has not been
        // started, so the controls already show the stopped state.
        if (cert.certificate.isNull()) {
            StatusLabel->setText(error);
            return;
        }
        options.certificate = cert.certificate;
        options.key = cert.key;
        FingerprintLabel->setText(QStringLiteral("Certificate fingerprint (SHA-256): ") +
                                  share::Fingerprint(cert.certificate));
    }
    // The message is set here because ShowState leaves StatusLabel alone; a failed start thus
    // keeps its error on view while ShowState clears the fingerprint set above.
    StatusLabel->setText(server_->Start(options, &error) ? QStringLiteral("Sharing: open this address on the phones.")
                                                         : error);
    ShowState();
}

void TShareDialog::ShowState()
{
    const bool running = server_->IsRunning();
    StartButton->setText(running ? QStringLiteral("S&top sharing") : QStringLiteral("&Start sharing"));
    // The options are read only at the start, so the inputs are locked while they could no longer
    // take effect.
    AddressEdit->setEnabled(!running);
    PortEdit->setEnabled(!running);
    HttpsCheck->setEnabled(!running);
    UrlLabel->setText(running ? server_->Url() : QString());
    // Its accessible name says what it is; a screen reader reads the address
    // itself as its description.
    UrlLabel->setAccessibleDescription(UrlLabel->text());
    QrLabel->setPixmap(running ? QrPixmap(share::EncodeQr(server_->Url())) : QPixmap());
    DevicesLabel->setText(running ? QStringLiteral("Devices connected: %1").arg(server_->LiveClients()) : QString());
    if (!running)
        FingerprintLabel->clear();
}

}  // namespace ui
