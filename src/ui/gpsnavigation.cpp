#include "ui/gpsnavigation.h"

#include "core/state.h"
#include "geo/position.h"
#include "gps/client.h"
#include "platform/messages.h"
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
#include <QMenuBar>
#include <QSettings>

namespace ui {

QMenu* NavigationMenu(QMenuBar* bar)
{
    const QString title = QStringLiteral("&Navigation");
    QAction* help = nullptr;
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu(); menu && menu->title() == title)
            return menu;
        if (action->menu() && action->menu()->title() == QLatin1String("&Help"))
            help = action;
    }
    auto* menu = new QMenu(title, bar);
    if (help)
        bar->insertMenu(help, menu);
    else
        bar->addMenu(menu);
    return menu;
}

GpsNavigation::GpsNavigation(TMainForm* form) : QObject(form), form_(form), client_(new gps::Client(this))
{
    setObjectName(QStringLiteral("GpsNavigation"));
    QMenu* menu = NavigationMenu(form->menuBar());
    GpsSettings = menu->addAction(QStringLiteral("&GPS..."));
    ReferenceFromGps = menu->addAction(QStringLiteral("&Reference position from GPS"));
    ReferenceFromGps->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    SteerToBuoys = menu->addAction(QStringLiteral("&Steer to buoys..."));
    AddShareAction(menu, form);

    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    connect(GpsSettings, &QAction::triggered, this, guard([this] { GpsSettingsClick(); }));
    connect(ReferenceFromGps, &QAction::triggered, this, guard([this] { ReferenceFromGpsClick(); }));
    connect(SteerToBuoys, &QAction::triggered, this, guard([this] { SteerToBuoysClick(); }));
    connect(form, &TMainForm::ResultShown, this, &GpsNavigation::ResultShown);
    connect(form, &TMainForm::ResultCleared, this, &GpsNavigation::ResultCleared);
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
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(kStartAfterPaintMs, this, [this] { StartClient(); }); });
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
    if (!gpsForm_)
        gpsForm_ = new TGpsForm(Client(), form_);
    return gpsForm_;
}

TSteerForm* GpsNavigation::SteerForm()
{
    if (!steerForm_) {
        steerForm_ = new TSteerForm(form_);
        steerForm_->SetUnitSource([] { return core::State().DistanceUnit; });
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
    if (RunModal(*dialog) != QDialog::Accepted)
        return;
    const gps::SourceChoice chosen = dialog->ChosenSource();
    QSettings settings;
    gps::SaveSource(settings, chosen);
    if (!(chosen == client_->Source()))
        client_->SetSource(chosen);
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
    const gps::PositionTexts texts = gps::FormatFix(*fix, core::State().PositionFormat);
    form_->LattitudeEdit->setText(texts.latitude);
    form_->LattitudeEditExit();
    form_->LongtitudeEdit->setText(texts.longitude);
    form_->LongtitudeEditExit();
}

void GpsNavigation::SteerToBuoysClick()
{
    StartClient();
    TSteerForm* steer = SteerForm();
    if (haveResult_)
        ResultShown();
    else
        steer->SetBuoys({});
    steer->show();
    steer->raise();
    steer->activateWindow();
    UpdateStatus();
    if (const std::optional<gps::Fix> fix = client_->UsableFix(nullptr))
        steer->ShowFix(*fix);
}

void GpsNavigation::ResultShown()
{
    haveResult_ = true;
    if (!steerForm_)
        return;
    // The buoys as the grid shows them, read back as the bearings window
    // reads them, so that both windows measure between the same points.
    const int format = core::State().PositionFormat;
    QList<SteerBuoy> buoys;
    for (int r = 1; r < form_->GridRowCount(); ++r) {
        const std::optional<double> lat = geo::ReadShownDegrees(form_->GridCell(1, r), false, format);
        const std::optional<double> lon = geo::ReadShownDegrees(form_->GridCell(2, r), true, format);
        if (lat && lon)
            buoys.append({form_->GridCell(0, r), *lat, *lon});
    }
    steerForm_->SetBuoys(buoys);
    if (const std::optional<gps::Fix> fix = client_->UsableFix(nullptr))
        steerForm_->ShowFix(*fix);
}

void GpsNavigation::ResultCleared()
{
    haveResult_ = false;
    if (steerForm_)
        steerForm_->SetBuoys({});
}

}  // namespace ui
