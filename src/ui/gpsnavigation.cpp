#include "ui/gpsnavigation.h"

#include "gps/client.h"
#include "gps/linkmaker.h"
#include "platform/messages.h"
#include "state/programstate.h"
#include "ui/bearingsform.h"
#include "ui/gpsform.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/sharedialog.h"
#include "ui/steerform.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>

namespace ui {

GpsNavigation::GpsNavigation(TMainForm* form, QMenu* menu) : QObject(form), form_(form), client_(new gps::Client(this))
{
    setObjectName(QStringLiteral("GpsNavigation"));
    GpsSettings = menu->addAction(QStringLiteral("&GPS..."));
    ReferenceFromGps = menu->addAction(QStringLiteral("&Reference position from GPS"));
    ReferenceFromGps->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    SteerToBuoys = menu->addAction(QStringLiteral("&Steer to buoys..."));

    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    connect(GpsSettings, &QAction::triggered, this, guard([this] { GpsSettingsClick(); }));
    connect(ReferenceFromGps, &QAction::triggered, this, guard([this] { ReferenceFromGpsClick(); }));
    connect(SteerToBuoys, &QAction::triggered, this, guard([this] { SteerToBuoysClick(); }));
    connect(form, &TMainForm::ShownResultChanged, this, [this](const calc::ShownResult& shown) {
        if (steerForm_)
            ShowBuoys(shown);
        if (marks_)
            marks_->Publish(shown);
        if (nmea_)
            nmea_->Publish(shown);
    });
    connect(client_, &gps::Client::StateChanged, this, &GpsNavigation::UpdateStatus);
    connect(client_, &gps::Client::FixUpdated, this, [this](const gps::Fix& fix) {
        if (steerForm_ && steerForm_->isVisible())
            steerForm_->ShowFix(fix);
    });
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &GpsNavigation::UpdateStatus);
    // Reading the stored source and connecting (which loads the GPS module
    // with its libraries) wait until the window is on the screen and a
    // moment more: they are no part of what its first paint shows, and do
    // not compete with it for the processor.
    form->installEventFilter(this);
}

bool GpsNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && event->type() == QEvent::Paint) {
        form_->removeEventFilter(this);
        // Counted from the end of that paint: the zero timer runs once the
        // whole window has been painted and flushed.
        QTimer::singleShot(0, this,
                           [this] { QTimer::singleShot(kStartAfterPaintMs, this, [this] { StartClient(); }); });
    }
    return QObject::eventFilter(watched, event);
}

void GpsNavigation::StartClient()
{
    if (started_)
        return;
    started_ = true;
    form_->removeEventFilter(this);
    QSettings settings;
    client_->SetSource(gps::LoadSource(settings));
    ApplyOutputs(gps::LoadOutputs(settings));
    tick_.start();
    UpdateStatus();
}

gps::Client* GpsNavigation::Client()
{
    StartClient();
    return client_;
}

TGpsForm* GpsNavigation::GpsForm()
{
    if (!gpsForm_) {
        gpsForm_ = new TGpsForm(Client(), form_);
        gpsForm_->ShowOutputs(marks_, nmea_, outputsWhy_);
    }
    return gpsForm_;
}

TSteerForm* GpsNavigation::SteerForm()
{
    if (!steerForm_) {
        steerForm_ = new TSteerForm(form_);
        steerForm_->SetUnitSource([] { return state::State().DistanceUnit; });
        // The variation typed into the bearings window, while it has one.
        steerForm_->SetVariationSource([form = form_]() -> std::optional<double> {
            const TBearingsForm* bearings = BearingsWindow(form);
            return bearings ? bearings->Variation() : std::nullopt;
        });
    }
    return steerForm_;
}

void GpsNavigation::UpdateStatus()
{
    const QString text = client_->StatusText();
    for (QAction* action : {GpsSettings, ReferenceFromGps, SteerToBuoys})
        if (action->statusTip() != text)
            action->setStatusTip(text);
    if (steerForm_ && steerForm_->isVisible()) {
        steerForm_->SetStatus(text);
        QString why;
        if (!client_->UsableFix(&why))
            steerForm_->ShowNoFix(why);
    }
}

void GpsNavigation::GpsSettingsClick()
{
    TGpsForm* dialog = GpsForm();
    dialog->SetSource(Client()->Source());
    dialog->SetOutputs(outputs_);
    if (RunModal(*dialog) != QDialog::Accepted)
        return;
    const gps::SourceChoice chosen = dialog->ChosenSource();
    const gps::OutputChoice outputs = dialog->ChosenOutputs();
    QSettings settings;
    gps::SaveSource(settings, chosen);
    gps::SaveOutputs(settings, outputs);
    if (!(chosen == client_->Source()))
        client_->SetSource(chosen);
    if (!(outputs == outputs_))
        ApplyOutputs(outputs);
}

void GpsNavigation::ApplyOutputs(const gps::OutputChoice& outputs)
{
    const gps::OutputChoice before = outputs_;
    outputs_ = outputs;
    outputsWhy_.clear();
    // The Signal K output stays once made, switched off when not wanted: it
    // remembers what it put on the server, to remove it when the grid clears.
    if (outputs.signalKMarks && !marks_)
        marks_ = gps::MakeSignalKMarks(this, &outputsWhy_);
    if (marks_) {
        marks_->SetServer(outputs.signalKHost, outputs.signalKPort, outputs.signalKToken);
        marks_->SetEnabled(outputs.signalKMarks);
        if (outputs.signalKMarks)
            marks_->Publish(form_->Shown());
    }
    if (!outputs.nmeaOut) {
        delete nmea_;
        nmea_ = nullptr;
    } else {
        const bool fresh = !nmea_;
        if (fresh)
            nmea_ = gps::MakeNmeaMarks(this, &outputsWhy_);
        if (nmea_) {
            if (fresh || before.nmeaPort != outputs.nmeaPort || !nmea_->Port())
                nmea_->Listen(outputs.nmeaPort);
            if (fresh || before.nmeaDevice != outputs.nmeaDevice || before.nmeaBaud != outputs.nmeaBaud)
                nmea_->OpenSerial(outputs.nmeaDevice, outputs.nmeaBaud);
            nmea_->Publish(form_->Shown());
        }
    }
    if (!outputsWhy_.isEmpty())
        outputsWhy_ = QStringLiteral("cannot be sent: ") + outputsWhy_.section(QStringLiteral("cannot be used: "), -1);
    if (gpsForm_)
        gpsForm_->ShowOutputs(marks_, nmea_, outputsWhy_);
}

void GpsNavigation::ReferenceFromGpsClick()
{
    QString why;
    const std::optional<gps::Fix> fix = Client()->UsableFix(&why);
    if (!fix) {
        plat::Messages().ShowInfo(why);
        return;
    }
    // The texts a user would type, set as typing sets them (the change
    // check runs) and then left (the leave check stores the value).
    const gps::PositionTexts texts = gps::FormatFix(*fix, state::State().PositionFormat);
    form_->LattitudeEdit->setText(texts.latitude);
    form_->LattitudeEditExit();
    form_->LongtitudeEdit->setText(texts.longitude);
    form_->LongtitudeEditExit();
    form_->SetReferenceFromGps(client_->Source().Describe());
}

void GpsNavigation::SteerToBuoysClick()
{
    StartClient();
    TSteerForm* steer = SteerForm();
    ShowBuoys(form_->Shown());
    steer->show();
    steer->raise();
    steer->activateWindow();
    UpdateStatus();
    if (const std::optional<gps::Fix> fix = client_->UsableFix(nullptr))
        steer->ShowFix(*fix);
}

void GpsNavigation::ShowBuoys(const calc::ShownResult& shown)
{
    // The buoys as the grid shows them, read back once by the main window,
    // so that the steering and bearings windows measure between the same
    // points.
    QList<SteerBuoy> buoys;
    for (int k = 0; k < shown.BuoyCount(); ++k) {
        const double lat = shown.latitudes.value(k, qQNaN());
        const double lon = shown.longitudes.value(k, qQNaN());
        if (!qIsNaN(lat) && !qIsNaN(lon))
            buoys.append({shown.grid.Cell(0, k + 1), lat, lon});
    }
    steerForm_->SetBuoys(buoys);
    if (!shown.IsShown())
        return;
    if (const std::optional<gps::Fix> fix = client_->UsableFix(nullptr))
        steerForm_->ShowFix(*fix);
}

}  // namespace ui
