/*
 * Fills the File menu, keeps its items enabled in step with the window and turns what the window
 * shows into files, printed pages or clipboard text. Export, Print and PDF depend on a shown
 * result, the crib sheet on the five inputs other than the wind. A command checks its condition
 * again and asks for a target; the facts and the grid contents are then collected and turned into
 * bytes, which WriteExportFile saves. The crib sheet instead gets its own dialog, started from the
 * inputs as they are then.
 */
#include "ui/filemenu.h"

#include "course/course.h"
#include "course/lengths.h"
#include "export/degrees.h"
#include "export/positionfiles.h"
#include "export/sheet.h"
#include "geo/position.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "state/programstate.h"
#include "ui/cribsheetdialog.h"
#include "ui/exportfile.h"
#include "ui/mainform.h"
#include "ui/printing.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace ui {

namespace {

const QString kGpxFilter = QStringLiteral("GPX 1.1 (*.gpx)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

// A relative path is made full, so that the message names the file whatever the working directory
// is.
QString Absolute(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A position refused for the file, told as a failure to write that file.
[[noreturn]] void RefuseFile(const QString& path, const exports::ExportError& error)
{
    throw plat::FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(Absolute(path), error.text()));
}

}  // namespace

FileMenu::FileMenu(TMainForm* form, QMenu* menu) : QObject(form), Menu(menu), form_(form)
{
    // Of() finds the menu by this name, so the two must stay the same.
    setObjectName(QStringLiteral("FileMenu"));
    ExportPositions = Menu->addAction(QStringLiteral("&Export positions..."));
    ExportPositions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Print = Menu->addAction(QStringLiteral("&Print..."));
    Print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    SavePdf = Menu->addAction(QStringLiteral("Save as P&DF..."));
    CribSheet = Menu->addAction(QStringLiteral("Crib &sheet..."));
    ExitSeparator = Menu->addSeparator();
    Exit = Menu->addAction(QStringLiteral("E&xit"));
    Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* a : {ExportPositions, Print, SavePdf, CribSheet})
        a->setEnabled(false);

    // Each handler runs inside Guarded, because the writing methods throw and an exception must
    // not travel through Qt's signal delivery. The inner lambda takes no argument, which drops the
    // checked flag of triggered().
    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    connect(ExportPositions, &QAction::triggered, this, guard([this] { ExportPositionsClick(); }));
    connect(Print, &QAction::triggered, this, guard([this] { PrintClick(); }));
    connect(SavePdf, &QAction::triggered, this, guard([this] { SavePdfClick(); }));
    connect(CribSheet, &QAction::triggered, this, guard([this] { CribSheetClick(); }));
    connect(Exit, &QAction::triggered, form, &QWidget::close);
    // Checked again at each opening, because whether a course is loaded also counts and none of
    // the signals connected below tells of that.
    connect(Menu, &QMenu::aboutToShow, this, &FileMenu::UpdateCribSheet);
    connect(form, &TMainForm::ShownResultChanged, this, &FileMenu::ShownResultChanged);

    // The crib sheet follows the texts and the validity colours of the five inputs.
    connect(form->CourseEdit, &QComboBox::editTextChanged, this, &FileMenu::UpdateCribSheet);
    connect(form->ReferenceEdit, &QComboBox::editTextChanged, this, &FileMenu::UpdateCribSheet);
    connect(form->LengthEdit, &QComboBox::editTextChanged, this, &FileMenu::UpdateCribSheet);
    connect(form->LattitudeEdit, &QLineEdit::textChanged, this, &FileMenu::UpdateCribSheet);
    connect(form->LongtitudeEdit, &QLineEdit::textChanged, this, &FileMenu::UpdateCribSheet);
    // A field's colour has no signal of its own; its change arrives as a PaletteChange event,
    // which eventFilter picks up.
    for (QWidget* field : std::initializer_list<QWidget*>{form->CourseEdit, form->ReferenceEdit, form->LengthEdit,
                                                          form->LattitudeEdit, form->LongtitudeEdit})
        field->installEventFilter(this);
    grid_ = form->Grid;
    grid_->installEventFilter(this);
}

// Gives null when the window has no child of that name and type.
FileMenu* FileMenu::Of(const TMainForm* form)
{
    return form->findChild<FileMenu*>(QStringLiteral("FileMenu"));
}

// A palette change is only observed and goes on to its widget. The copy key in the grid is
// consumed, so that the grid's own key handling does not act on it as well.
bool FileMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        UpdateCribSheet();
    } else if (watched == grid_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        Guarded([this] { CopyGrid(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// A result that disappears leaves the crib sheet item as it is, since its condition does not
// depend on a result.
void FileMenu::ShownResultChanged(const calc::ShownResult& shown)
{
    for (QAction* a : {ExportPositions, Print, SavePdf})
        a->setEnabled(shown.IsShown());
    if (shown.IsShown())
        UpdateCribSheet();
}

void FileMenu::UpdateCribSheet()
{
    // The two arrays run in parallel: entry i of both must belong to the same input, and the
    // loop's 5 must match their length.
    const QWidget* fields[] = {form_->CourseEdit, form_->ReferenceEdit, form_->LengthEdit, form_->LattitudeEdit,
                               form_->LongtitudeEdit};
    const QString texts[] = {form_->CourseEdit->currentText(), form_->ReferenceEdit->currentText(),
                             form_->LengthEdit->currentText(), form_->LattitudeEdit->text(),
                             form_->LongtitudeEdit->text()};
    bool ready = state::State().Course.IsLoaded();
    // Stops at the first input that is empty or not in its normal colour; without a loaded course
    // no input is looked at.
    for (int i = 0; i < 5 && ready; ++i)
        ready = !texts[i].isEmpty() && HasNormalColour(fields[i]);
    CribSheet->setEnabled(ready);
}

// The texts are taken from the fields as they stand. The time is that of the shown calculation, in
// local time, or the present when nothing is shown or the result carries no valid time.
exports::SheetInfo FileMenu::Info() const
{
    const state::ProgramState& s = state::State();
    const calc::InputSet texts{.course = &s.Course,
                               .wind = form_->WindEdit->text(),
                               .reference = form_->ReferenceEdit->currentText(),
                               .length = form_->LengthEdit->currentText(),
                               .latitude = form_->LattitudeEdit->text(),
                               .longitude = form_->LongtitudeEdit->text(),
                               .unit = s.DistanceUnit,
                               .format = s.PositionFormat};
    const calc::ShownResult& shown = form_->Shown();
    return exports::MakeSheetInfo(form_->CourseEdit->currentText(), texts,
                                  shown.IsShown() && shown.calculatedAt.isValid() ? shown.calculatedAt.toLocalTime()
                                                                                  : QDateTime::currentDateTime());
}

// Works in three steps: a first check of the fields, the leave check of the field that has the
// focus, then a second check, because the leave check can change what is valid. The numbers come
// from the program state and not from the texts, so they must be read last.
std::optional<calc::CalcInput> FileMenu::InputsWithoutWind()
{
    UpdateCribSheet();
    if (!CribSheet->isEnabled())
        return std::nullopt;
    // A field typed into and not yet left (a menu took the keyboard) gets its
    // leave check first, as the click on Calculate gives it.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may be on the list itself or on the line edit inside it.
    if (focus == form_->LengthEdit || focus == form_->LengthEdit->lineEdit())
        form_->LengthEditExit();
    else if (focus == form_->LattitudeEdit)
        form_->LattitudeEditExit();
    else if (focus == form_->LongtitudeEdit)
        form_->LongtitudeEditExit();
    UpdateCribSheet();
    const state::ProgramState& s = state::State();
    // The colours speak only for the fields; the stored positions are tested separately, so that a
    // failure value never enters a calculation.
    if (!CribSheet->isEnabled() || geo::IsPositionFailure(s.RefLatitude) || geo::IsPositionFailure(s.RefLongitude))
        return std::nullopt;

    calc::CalcInput input;
    // Points into the program state and is no copy: the result is good only while that course
    // stays. The crib sheet dialog puts its own copy in its place.
    input.course = &s.Course;
    input.reference = form_->ReferenceEdit->currentText();
    input.buoyNames = ComboItems(form_->ReferenceEdit);
    input.lengthNM = s.CourseLengthNM;
    input.refLatitude = s.RefLatitude;
    input.refLongitude = s.RefLongitude;
    input.format = s.PositionFormat;
    return input;
}

// ---------------------------------------------------------------------------

void FileMenu::CopyGrid() const
{
    // With nothing shown the clipboard keeps what it had.
    if (!form_->Shown().IsShown())
        return;
    QApplication::clipboard()->setText(exports::GridTsv(form_->GridContents()));
}

// The bytes are complete before the file is touched, so a position the format refuses leaves an
// earlier file alone.
void FileMenu::ExportTo(const QString& path, bool csv) const
{
    const calc::GridModel grid = form_->GridContents();
    QByteArray bytes;
    try {
        bytes = csv ? exports::PositionsCsv(grid) : exports::PositionsGpx(Info(), grid);
    } catch (const exports::ExportError& e) {
        RefuseFile(path, e);
    }
    WriteExportFile(path, bytes);
}

void FileMenu::SavePdfTo(const QString& path) const
{
    // The sheet borrows the course by pointer and is used up within this call.
    const exports::ResultSheet sheet{Info(), form_->GridContents(), &state::State().Course};
    WriteExportFile(path, exports::ResultSheetPdf(sheet, exports::LocalePageSize()));
}

void FileMenu::ExportPositionsClick()
{
    if (!form_->Shown().IsShown())
        return;
    QFileDialog dialog(form_, QStringLiteral("Export positions"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kGpxFilter, kCsvFilter});
    dialog.setDefaultSuffix(QStringLiteral("gpx"));
    // The suffix added to a bare name follows the chosen type: with CSV chosen, "marks" becomes
    // "marks.csv".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kCsvFilter ? QStringLiteral("csv") : QStringLiteral("gpx"));
    });
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    // The name's own suffix decides; without one, the chosen type.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // "MARKS.CSV" is CSV and "marks.gpx" is GPX whatever type is chosen; any other suffix, as in
    // "marks.txt", leaves it to the chosen type.
    const bool csv =
        suffix == QLatin1String("csv") || (suffix != QLatin1String("gpx") && dialog.selectedNameFilter() == kCsvFilter);
    ExportTo(path, csv);
}

void FileMenu::SavePdfClick()
{
    if (!form_->Shown().IsShown())
        return;
    const QString path = AskSaveFile(form_, QStringLiteral("PdfDialog"), QStringLiteral("Save as PDF"),
                                     QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (!path.isEmpty())
        SavePdfTo(path);
}

void FileMenu::PrintClick()
{
    if (!form_->Shown().IsShown())
        return;
    const exports::ResultSheet sheet{Info(), form_->GridContents(), &state::State().Course};
    // The callback holds the sheet by reference, so it may run only until this function returns.
    PrintPages(form_, {QStringLiteral("Buoy positions"), exports::LocalePageSize(), QMarginsF(15, 15, 15, 15),
                       [&sheet](QPainter& painter, QPagedPaintDevice& device) {
                           exports::PaintResultSheet(painter, device, sheet);
                       }});
}

// The inputs come first, since the leave check runs there. The time is then replaced: Info() may
// give that of the shown result, while the crib sheet is calculated now.
void FileMenu::CribSheetClick()
{
    const std::optional<calc::CalcInput> input = InputsWithoutWind();
    if (!input)
        return;
    exports::SheetInfo info = Info();
    info.time = QDateTime::currentDateTime();
    TCribSheetForm dialog(state::State().Course, *input, info, form_);
    RunModal(dialog);
}

}  // namespace ui
