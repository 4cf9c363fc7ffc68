/*
 * Shows the race log in a window and feeds it from the main window. The window keeps no log open:
 * listing, showing a record, exporting and deleting each open it anew through OpenLogFile(). Tree
 * lines carry just an id and a day; ShowChosen() turns the id into the full record in chosen_,
 * which the grid and the set-up button use, while the exports go by the line's day. RaceLog passes
 * shown results to the recorder, and its report of a written record reloads the window if visible.
 */
#include "ui/racelogform.h"

#include "course/course.h"
#include "export/sheet.h"
#include "export/sheetinfo.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "racelog/recorder.h"
#include "setup/setup.h"
#include "state/programstate.h"
#include "ui/exportfile.h"
#include "ui/mainform.h"
#include "ui/question.h"
#include "ui/runtime.h"
#include "ui/setupfiles.h"
#include "ui/widgets.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

constexpr int kIdRole = Qt::UserRole;       // a record's id; 0 on a day's line
constexpr int kDayRole = Qt::UserRole + 1;  // the line's local day

// The log opened for one action, or none while there is no log yet.
std::unique_ptr<racelog::Log> OpenLogFile(const QString& path, racelog::Log::Access access)
{
    // Only a read-only request gives up on an absent file, and its callers take the null as an
    // empty log. A read-write request goes on to Open() whether or not the file exists.
    if (access == racelog::Log::Access::ReadOnly && !QFileInfo::exists(path))
        return nullptr;
    auto log = std::make_unique<racelog::Log>();
    log->Open(path, access);
    return log;
}

course::CourseData CourseOf(const racelog::Record& record)
{
    return {record.courseHeader, record.coursePoints};
}

setup::Setup SetupOf(const racelog::Record& record)
{
    setup::Setup s;
    s.wind = record.inputs.wind;
    s.reference = record.inputs.reference;
    s.length = record.inputs.length;
    s.latitude = record.inputs.latitude;
    s.longitude = record.inputs.longitude;
    // The texts above have their meaning only in the record's own unit and format, so both travel
    // with them.
    s.unit = record.distanceUnit;
    s.format = record.positionFormat;
    s.courseName = record.inputs.course;
    s.coursePath = record.coursePath;
    s.course = CourseOf(record);
    return s;
}

exports::SheetInfo InfoOf(const racelog::Record& record)
{
    // The instant is shifted by the record's own offset, in seconds, to give the clock time where
    // it was calculated, whatever zone this machine is in now: 12:00 UTC with an offset of 7200
    // becomes 14:00. A record without a valid instant falls back to LocalTime().
    const QDateTime time =
        record.calculatedAt.isValid() ? record.calculatedAt.toOffsetFromUtc(record.utcOffset) : record.LocalTime();
    const setup::Setup inputs = SetupOf(record);
    return exports::MakeSheetInfo(record.inputs.course, setup::InputsOf(inputs), time);
}

}  // namespace

// ---------------------------------------------------------------------------
// The window

TRaceLogForm::TRaceLogForm(TMainForm* form, const QString& logPath)
    : QWidget(form, Qt::Window), form_(form), path_(logPath)
{
    setObjectName(QStringLiteral("RaceLogForm"));
    setWindowTitle(QStringLiteral("Race log"));
    UseToolWindowLook(this);

    Records = new QTreeWidget(this);
    Records->setObjectName(QStringLiteral("Records"));
    Records->setAccessibleName(QStringLiteral("Records"));
    Records->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Course"), QStringLiteral("Wind"),
                              QStringLiteral("Reference"), QStringLiteral("Length")});
    Records->setRootIsDecorated(true);
    Records->setUniformRowHeights(true);
    Records->setSelectionMode(QAbstractItemView::SingleSelection);

    Grid = new QTableWidget(1, 3, this);
    Grid->setObjectName(QStringLiteral("RecordGrid"));
    Grid->setAccessibleName(QStringLiteral("Buoy positions"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Empty header items keep Qt from showing its default column numbers 1, 2 and 3.
    for (int c = 0; c < 3; ++c)
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    SetGridRowCount(Grid, 1);

    UseSetup = new QPushButton(QStringLiteral("&Use this set-up"), this);
    ExportCsv = new QPushButton(QStringLiteral("Export day as &CSV..."), this);
    ExportPdf = new QPushButton(QStringLiteral("Export day as &PDF..."), this);
    DeleteBefore = new QDateEdit(QDate::currentDate(), this);
    DeleteBefore->setObjectName(QStringLiteral("DeleteBefore"));
    DeleteBefore->setCalendarPopup(true);
    DeleteBefore->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* deleteLabel = new QLabel(QStringLiteral("Records &before:"), this);
    // As its buddy, the date edit gets the focus when the label's Alt+B is pressed.
    deleteLabel->setBuddy(DeleteBefore);
    Delete = new QPushButton(QStringLiteral("&Delete..."), this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(Records);
    splitter->addWidget(Grid);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UseSetup);
    buttons->addWidget(ExportCsv);
    buttons->addWidget(ExportPdf);
    buttons->addStretch();
    buttons->addWidget(deleteLabel);
    buttons->addWidget(DeleteBefore);
    buttons->addWidget(Delete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    resize(860, 480);

    // Qt does not support exceptions leaving a slot, so each handler runs inside Guarded(), which
    // reports the error and lets the window go on.
    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    // Also emitted for moves by keyboard, and with a null item when no line is current any more;
    // ShowChosen() accepts both.
    connect(Records, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Guarded([&] { ShowChosen(item); }); });
    connect(UseSetup, &QPushButton::clicked, this, guard([this] { UseSetupClick(); }));
    connect(ExportCsv, &QPushButton::clicked, this, guard([this] { ExportCsvClick(); }));
    connect(ExportPdf, &QPushButton::clicked, this, guard([this] { ExportPdfClick(); }));
    connect(Delete, &QPushButton::clicked, this, guard([this] { DeleteClick(); }));
    // The list is still empty, so this disables the set-up and export buttons until a line is
    // chosen.
    UpdateButtons();
}

void TRaceLogForm::Reload()
{
    // Kept as an id because the items are about to be deleted and chosen_ replaced. 0 stands for
    // no record.
    const qint64 keep = chosen_ ? chosen_->id : 0;
    QList<racelog::Summary> summaries;
    if (const auto log = OpenLogFile(path_, racelog::Log::Access::ReadOnly))
        summaries = log->Summaries();

    // Built apart from the view and handed over in one go.
    QList<QTreeWidgetItem*> days;
    QTreeWidgetItem* day = nullptr;
    QDate dayDate;
    for (const racelog::Summary& s : summaries) {
        const QDate date = s.localTime.date();
        // A new day line starts whenever the date differs from the previous record's, so the
        // summaries must come with the records of one day next to each other. Dates 3, 3, 2 give
        // two lines with two and one records; another 3 after the 2 would open a second line for
        // the same day.
        if (!day || date != dayDate) {
            dayDate = date;
            day = new QTreeWidgetItem({date.toString(Qt::ISODate)});
            // The 0 makes ShowChosen() treat a day's line as no record, while the day stored next
            // to it still allows an export.
            day->setData(0, kIdRole, qint64{0});
            day->setData(0, kDayRole, date);
            day->setFirstColumnSpanned(true);
            days.append(day);
        }
        auto* item =
            new QTreeWidgetItem(day, {s.localTime.toString(QStringLiteral("HH:mm:ss")), s.course, s.wind, s.reference,
                                      s.length + QLatin1Char(' ') + exports::UnitText(s.distanceUnit)});
        item->setData(0, kIdRole, s.id);
        item->setData(0, kDayRole, date);
        if (s.origin == racelog::Origin::Undo)
            item->setToolTip(0, QStringLiteral("Undo"));
    }
    {
        // Clearing the tree changes its current line. With the signals blocked, ShowChosen() does
        // not run in the middle of the rebuilding; the end of this method calls it instead.
        const QSignalBlocker hold(Records);
        Records->clear();
        Records->addTopLevelItems(days);
        // The number of records is known only now that all children are attached; a day with four
        // gets " (4)" after its date.
        for (QTreeWidgetItem* d : days)
            d->setText(0, QStringLiteral("%1 (%2)").arg(d->text(0)).arg(d->childCount()));
        if (!days.isEmpty())
            days.front()->setExpanded(true);
    }
    status_->setText(
        summaries.isEmpty()
            ? QStringLiteral("No records in %1").arg(QDir::toNativeSeparators(path_))
            : QStringLiteral("%1 records in %2").arg(summaries.size()).arg(QDir::toNativeSeparators(path_)));
    // The signals were blocked, so chosen_ is still the record from before the rebuild and has to
    // be refreshed either way. When there was none, or its id is no longer listed, the grid
    // follows the current line, and no current line empties it.
    if (!(keep != 0 && Choose(keep)))
        ShowChosen(Records->currentItem());
}

bool TRaceLogForm::Choose(qint64 id)
{
    for (int d = 0; d < Records->topLevelItemCount(); ++d) {
        QTreeWidgetItem* day = Records->topLevelItem(d);
        // Only the children are compared, so a day's own id of 0 is never matched.
        for (int r = 0; r < day->childCount(); ++r)
            if (day->child(r)->data(0, kIdRole).toLongLong() == id) {
                day->setExpanded(true);
                Records->setCurrentItem(day->child(r));
                // setCurrentItem() emits its signal only when the current line changes. The direct
                // call makes sure that the record is read and shown even when its line was current
                // already.
                ShowChosen(day->child(r));
                return true;
            }
    }
    return false;
}

std::optional<QDate> TRaceLogForm::ChosenDay() const
{
    const QTreeWidgetItem* item = Records->currentItem();
    if (!item)
        return std::nullopt;
    // Day lines and record lines both carry this role, so choosing a single record also chooses
    // its whole day for the exports.
    return item->data(0, kDayRole).toDate();
}

void TRaceLogForm::ShowChosen(QTreeWidgetItem* item)
{
    // Emptied before the log is opened, so that an error while reading, or an id that is not
    // found, cannot leave the previous record ready for "Use this set-up".
    chosen_.reset();
    // No line and a day's line both give 0, and the log is then not opened at all.
    const qint64 id = item ? item->data(0, kIdRole).toLongLong() : 0;
    if (id != 0)
        if (const auto log = OpenLogFile(path_, racelog::Log::Access::ReadOnly))
            chosen_ = log->Find(id);
    const calc::GridModel grid = chosen_ ? chosen_->grid : calc::GridModel{};
    // The table keeps at least one row: a model of five rows shows five, an empty one shows a
    // single row, which is blanked below.
    SetGridRowCount(Grid, std::max(1, grid.RowCount()));
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            SetGridCell(Grid, c, r, grid.Cell(c, r));
    // The loop above writes nothing for an empty model, so the row that stays is overwritten here
    // to remove texts of the record shown before.
    if (grid.RowCount() == 0)
        for (int c = 0; c < 3; ++c)
            SetGridCell(Grid, c, 0, QString());
    UpdateButtons();
}

void TRaceLogForm::UpdateButtons()
{
    // The set-up needs one record, the exports only a day, so on a day's line the exports are
    // enabled and this button is not.
    UseSetup->setEnabled(chosen_.has_value());
    ExportCsv->setEnabled(ChosenDay().has_value());
    ExportPdf->setEnabled(ChosenDay().has_value());
}

void TRaceLogForm::UseSetupClick()
{
    // The method is public and can be called without the button, so the disabled state alone does
    // not guarantee a record.
    if (!chosen_)
        return;
    // A copy, taken before any box opens. While a box is open its event loop can deliver the
    // recorder's report of a written record, and the Reload() that follows replaces chosen_.
    const setup::Setup stored = SetupOf(*chosen_);
    const QString source = QStringLiteral("the race log (record of %1)")
                               .arg(chosen_->LocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Tested before Apply(), so that a record with a fault leaves the main window's inputs as they
    // are.
    if (const std::optional<QString> fault = setup::SetupFault(stored)) {
        plat::Messages().ShowError(QStringLiteral("Cannot use %1: %2").arg(source, *fault));
        return;
    }
    if (SetupFiles* setups = SetupFiles::Of(form_))
        setups->Apply(stored, source);
}

void TRaceLogForm::ExportCsvTo(const QString& path, QDate day) const
{
    const auto log = OpenLogFile(path_, racelog::Log::Access::ReadOnly);
    // Without a log file the export is still written, from an empty list of records.
    WriteExportFile(path, log ? log->DayCsv(day) : racelog::RecordsCsv({}));
}

void TRaceLogForm::ExportPdfTo(const QString& path, QDate day) const
{
    const auto log = OpenLogFile(path_, racelog::Log::Access::ReadOnly);
    const QList<racelog::Record> records = log ? log->DayRecords(day) : QList<racelog::Record>{};
    // The sheets point at their courses: these are kept until the PDF is made.
    QList<course::CourseData> courses;
    // The reservation keeps the pointers taken below valid. Each sheet holds the address of an
    // element of this list, and an append that had to grow it would move the earlier elements.
    // With three records there is room for three before the first append, so none moves.
    courses.reserve(records.size());
    QList<exports::ResultSheet> sheets;
    for (const racelog::Record& record : records) {
        courses.append(CourseOf(record));
        sheets.append({InfoOf(record), record.grid, &courses.back()});
    }
    WriteExportFile(path, exports::ResultSheetsPdf(sheets, exports::LocalePageSize(),
                                                   QStringLiteral("Race log ") + day.toString(Qt::ISODate)));
}

void TRaceLogForm::ExportCsvClick()
{
    // The day is fixed before the file dialog opens. A reload during the dialog can change the
    // current line, but not the day that is exported.
    const std::optional<QDate> day = ChosenDay();
    if (!day)
        return;
    const QString path = AskSaveFile(this, QStringLiteral("RaceLogExportDialog"), QStringLiteral("Export day as CSV"),
                                     QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty())
        ExportCsvTo(path, *day);
}

void TRaceLogForm::ExportPdfClick()
{
    // As for the CSV export, the day is taken before the dialog and passed on by value.
    const std::optional<QDate> day = ChosenDay();
    if (!day)
        return;
    const QString path = AskSaveFile(this, QStringLiteral("RaceLogExportDialog"), QStringLiteral("Export day as PDF"),
                                     QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (!path.isEmpty())
        ExportPdfTo(path, *day);
}

void TRaceLogForm::DeleteClick()
{
    // Read once, so that the day named in the question is the day used for deleting.
    const QDate before = DeleteBefore->date();
    if (!AskYesNo(this, QStringLiteral("Race log"),
                  QStringLiteral("Delete every record of the race log before %1? This cannot be undone.")
                      .arg(before.toString(Qt::ISODate))))
        return;
    int deleted = 0;
    if (const auto log = OpenLogFile(path_, racelog::Log::Access::ReadWrite))
        deleted = log->DeleteBefore(before);
    // Reloaded before the box is shown, so that the list behind it already lacks the deleted
    // records. A chosen record that was among them is dropped by the same call.
    Reload();
    plat::Messages().ShowInfo(QStringLiteral("Records deleted from the race log: %1").arg(deleted));
}

// ---------------------------------------------------------------------------
// The feature in the main window

RaceLog::RaceLog(TMainForm* form, QMenu* menu, QAction* before) : QObject(form), form_(form)
{
    // Of() finds the object by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("RaceLog"));
    OpenLog = new QAction(QStringLiteral("Race &log..."), menu);
    menu->insertAction(before, OpenLog);
    connect(OpenLog, &QAction::triggered, this, [this] { Guarded([this] { OpenLogClick(); }); });
    connect(form, &TMainForm::ShownResultChanged, this, &RaceLog::Record);
}

RaceLog* RaceLog::Of(const TMainForm* form)
{
    // Null when the form has no race log, so callers have to test the result.
    return form->findChild<RaceLog*>(QStringLiteral("RaceLog"));
}

QString RaceLog::LogPath() const
{
    return racelog::LogFilePath(state::State().ProgramDir);
}

void RaceLog::Record(const calc::ShownResult& shown)
{
    // A change that leaves no result on show is not recorded and does not start the recorder
    // either.
    if (!shown.IsShown())
        return;
    // The recorder and its connections are made once, at the first result; connecting again for
    // later results would repeat every message and reload.
    if (!recorder_) {
        recorder_ = new racelog::Recorder(LogPath(), this);
        // Queued: the box shows from the event loop, after the grid, never
        // inside the calculation that handed the record over.
        auto tell = [](const QString& message) { Guarded([&] { plat::Messages().ShowInfo(message); }); };
        connect(recorder_, &racelog::Recorder::failed, this, tell, Qt::QueuedConnection);
        connect(recorder_, &racelog::Recorder::notice, this, tell, Qt::QueuedConnection);
        connect(recorder_, &racelog::Recorder::written, this, [this] {
            // A hidden window is left alone; OpenLogClick() reloads it before showing it, so it
            // misses nothing.
            if (window_ && window_->isVisible())
                Guarded([this] { window_->Reload(); });
        });
    }
    recorder_->Record(shown);
}

void RaceLog::OpenLogClick()
{
    // Made once and then reused. The form is its parent and destroys it.
    if (!window_)
        window_ = new TRaceLogForm(form_, LogPath());
    // Reading comes before showing, so that the window does not appear with an outdated list. An
    // error in reading ends the command here, and the window is not brought up.
    window_->Reload();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace ui
