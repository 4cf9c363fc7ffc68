/*
 * Runs the main window: it builds the fixed layout and menus, checks the inputs as they are typed
 * and left, calculates the buoy grid and brings the last calculation back on Undo. Typing colours
 * a field and clears the grid, while leaving a length or position field stores its number in the
 * shared program state. Calculation reads those stored numbers, so the leave checks have to run
 * before it. Each new, restored or cleared result goes out through PublishShown, which other parts
 * listen to. The loaded course also lives in the program state, and the diagram is painted from it
 * and from the current texts.
 */
#include "ui/mainform.h"

#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "calc/undo.h"
#include "course/course.h"
#include "course/lengths.h"
#include "course/setupfile.h"
#include "diagram/diagram.h"
#include "diagram/paintercanvas.h"
#include "geo/position.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "state/programstate.h"
#include "ui/bearingsform.h"
#include "ui/filemenu.h"
#include "ui/gpsnavigation.h"
#include "ui/racelogform.h"
#include "ui/runtime.h"
#include "ui/setupfiles.h"
#include "ui/sharing.h"
#include "ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <limits>

namespace ui {

using state::State;

// The client area: the diagram is painted on it, under the controls.
class DiagramSurface : public QWidget {
public:
    DiagramSurface(TMainForm* form) : QWidget(form), form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Painting goes through Guarded because Qt does not support exceptions thrown out of an
        // event handler.
        Guarded([&] { form_->FormPaint(painter); });
    }

private:
    TMainForm* form_;
};

namespace {

QLineEdit* NewEdit(QWidget* parent, int x, int y, int w, int h, int maxLength)
{
    auto* edit = new TEdit(parent);
    edit->setGeometry(x, y, w, h);
    edit->setMaxLength(maxLength);
    return edit;
}

// A label's caption as the accessible name of its field: without the colon.
QString AccessibleCaption(QString caption)
{
    // One trailing colon is dropped, so "Wind Direction:" is announced as "Wind Direction". A
    // caption without a colon comes back unchanged.
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

// A position text of the grid in signed degrees; NaN when it cannot be read.
// The one place the shown result's degrees come from.
double ShownDegrees(const QString& text, bool longitude, int format)
{
    // NaN rather than a skipped entry keeps the list of degrees in step with the grid rows; users
    // of the result test for it before measuring.
    return geo::ReadShownDegrees(text, longitude, format).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    // The font has to be set before BuildLayout, which lends it to the application and makes
    // children that inherit it.
    setFont(WindowFont());
    {
        // Every edit lays its text out once in the application's font while
        // it is made, before it takes this window's: with the window's font
        // as the application's meanwhile, no second face is loaded for that.
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(font());
        BuildLayout();
        QApplication::setFont(applicationFont);
    }
    // The menus come before WireEvents, which connects the actions made here; a connection to an
    // action not yet made would have no sender.
    BuildMenu();
    WireEvents();
    // Outer size 630 x 430 with an ordinary frame.
    move(139, 122);
    // The controls reach x = 617 and y = 369 on the surface, so 622 x 396 leaves 5 pixels at the
    // right and 27 in height for the menu bar and the margin below the controls.
    resize(622, 396);
}

QFont TMainForm::WindowFont(int pixelSize)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    // The size is in pixels, not points, because the controls sit at fixed pixel positions and the
    // text has to fit them whatever the screen's resolution setting.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QWidget* TMainForm::Surface() const
{
    return surface_;
}

void TMainForm::BuildLayout()
{
    surface_ = new DiagramSurface(this);
    setCentralWidget(surface_);
    QWidget* s = surface_;

    // Sibling widgets made later lie on top, so each frame is made before the controls that stand
    // inside it.
    Bevel1 = NewBevel(s, 8, 8, 297, 225, QFrame::Raised);
    Label1 = NewLabel(s, 16, 16, QStringLiteral("Wind Direction:"));
    Label2 = NewLabel(s, 16, 48, QStringLiteral("Course Type:"));
    Label3 = NewLabel(s, 16, 80, QStringLiteral("Reference-buoy:"));
    Lengthlabel = NewLabel(s, 16, 112, QStringLiteral("Length (M):"));
    Label5 = NewLabel(s, 16, 144, QStringLiteral("Position of reference-buoy:"));
    Label6 = NewLabel(s, 32, 168, QStringLiteral("Lattitude:"));
    Label7 = NewLabel(s, 32, 200, QStringLiteral("Longtitude:"));
    Bevel2 = NewBevel(s, 312, 8, 305, 225, QFrame::Raised);
    Layout = NewBevel(s, 320, 40, 289, 185, QFrame::Sunken);
    CourseLabel = NewLabel(s, 328, 16, QStringLiteral("Course Layout:"));
    Bevel3 = NewBevel(s, 8, 240, 105, 129, QFrame::Raised);
    // The present width becomes the lower limit, so a later adjustSize on Lengthlabel can widen it
    // for a longer caption but not shrink it below this.
    for (QLabel* label : {Label1, Label2, Label3, Lengthlabel, Label5, Label6, Label7, CourseLabel})
        label->setMinimumWidth(label->width());
    // The course title arrives later and no layout resizes this label. From x = 328 a width of 280
    // ends at 608, inside the frame that ends at 312 + 305 = 617.
    CourseLabel->setMinimumWidth(280);

    WindEdit = NewEdit(s, 128, 16, 49, 27, 3);
    WindEdit->setFont(WindowFont(16));

    CourseEdit = NewChoiceBox(s);
    CourseEdit->setGeometry(128, 48, 161, 25);
    ReferenceEdit = NewChoiceBox(s);
    ReferenceEdit->setGeometry(128, 80, 161, 25);
    // Reference and length stay disabled until a course is chosen, because their choices come from
    // the course file.
    ReferenceEdit->setEnabled(false);
    LengthEdit = NewChoiceBox(s);
    LengthEdit->setGeometry(128, 112, 161, 25);
    LengthEdit->setEnabled(false);

    LattitudeEdit = NewEdit(s, 128, 168, 121, 25, 14);
    LongtitudeEdit = NewEdit(s, 128, 200, 121, 25, 14);
    for (QLineEdit* edit : {LattitudeEdit, LongtitudeEdit})
        edit->setValidator(new UpperCaseValidator(edit));

    Grid = new QTableWidget(1, 3, s);
    Grid->setGeometry(120, 240, 497, 129);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setTabKeyNavigation(false);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(24);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->horizontalHeader()->setSectionsClickable(false);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->horizontalHeader()->setFixedHeight(24);
    for (int c = 0; c < 3; ++c) {
        // Without an item Qt would show the column number as the header; an empty one keeps it
        // blank until the titles are set.
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        // Three columns of 157 take 471 of the grid's 497 pixels, which leaves 26 for the frame
        // and a vertical scroll bar.
        Grid->setColumnWidth(c, 157);
    }

    Undo = new QPushButton(QStringLiteral("Undo"), s);
    Undo->setGeometry(16, 264, 81, 33);
    Undo->setEnabled(false);
    Calculate = new QPushButton(QStringLiteral("Calculate"), s);
    Calculate->setGeometry(16, 312, 81, 33);

    // Each input is named by its label for screen readers; the label is its buddy.
    const std::pair<QLabel*, QWidget*> labelled[] = {{Label1, WindEdit},      {Label2, CourseEdit},
                                                     {Label3, ReferenceEdit}, {Lengthlabel, LengthEdit},
                                                     {Label6, LattitudeEdit}, {Label7, LongtitudeEdit}};
    for (const auto& [label, field] : labelled) {
        label->setBuddy(field);
        field->setAccessibleName(AccessibleCaption(label->text()));
    }
    // This replaces the name taken from the caption in the loop above, because that caption names
    // a unit and FillLengthChoices changes it.
    LengthEdit->setAccessibleName(QStringLiteral("Length"));
    Grid->setAccessibleName(QStringLiteral("Buoy positions"));
    ShowPositionPlaceholders();

    // Keyboard focus order.
    QWidget* order[] = {WindEdit,       CourseEdit, ReferenceEdit, LengthEdit, LattitudeEdit,
                        LongtitudeEdit, Grid,       Undo,          Calculate};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // StrongFocus accepts a click as well as Tab. A press on Calculate thus takes the focus from
    // the field being edited, whose leave check can store its value before the click is handled.
    for (QWidget* w : order)
        w->setFocusPolicy(Qt::StrongFocus);
}

void TMainForm::ShowPositionPlaceholders()
{
    // Both formats spell the same example point: 0,123 of a minute is 7.38 seconds, shown as 07,4,
    // and 0,120 is 7.2 seconds. The text has to be set again when the position format changes.
    const int format = State().PositionFormat;
    LattitudeEdit->setPlaceholderText(format == 0 ? QStringLiteral("55.40,123 N") : QStringLiteral("55.40.07,4 N"));
    LongtitudeEdit->setPlaceholderText(format == 0 ? QStringLiteral("009.05,120 E") : QStringLiteral("009.05.07,2 E"));
}

void TMainForm::BuildMenu()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    QMenu* navigation = bar->addMenu(QStringLiteral("&Navigation"));
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));

    Showoptions = options->addAction(QStringLiteral("&Show options"));
    AddRemove = options->addAction(QStringLiteral("&Add / Remove Course"));
    ViewHelp = help->addAction(QStringLiteral("View &Help File"));
    ViewHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // The application context lets F1 work while another window of the program is active, not just
    // this one.
    ViewHelp->setShortcutContext(Qt::ApplicationShortcut);
    ViewReadme = help->addAction(QStringLiteral("View &Readme File"));
    ViewAbout = help->addAction(QStringLiteral("&About"));

    // These objects add their own items to the menus they are given, so the order of construction
    // is the order of the items.
    new SetupFiles(this, file);  // the set-ups first, as in any desktop program
    // Kept in a variable because the race log below needs its ExitSeparator to find its place in
    // the menu; the file menu therefore has to be made first.
    auto* fileMenu = new FileMenu(this, file);
    new RaceLog(this, file, fileMenu->ExitSeparator);  // after the exports
    new GpsNavigation(this, navigation);               // the GPS items first
    AttachBearingsWindow(this, navigation);
    AddShareAction(navigation, this);
}

void TMainForm::WireEvents()
{
    // Wraps a handler so that it runs inside Guarded. Handlers may throw, as the length check does
    // on a text that is not a number, and an exception must not pass through Qt's signal delivery.
    auto guard = [](auto handler) { return [handler] { Guarded(handler); }; };
    // textChanged also fires when code sets the text, so setText on the wind or a position field
    // runs the same check as typing and clears the grid. UndoClick and the GPS reference rely on
    // this.
    connect(WindEdit, &QLineEdit::textChanged, this, guard([this] { WindEditChange(); }));
    connect(CourseEdit, &QComboBox::editTextChanged, this, guard([this] { CourseEditChange(); }));
    connect(ReferenceEdit, &QComboBox::editTextChanged, this, guard([this] { ReferenceEditChange(); }));
    connect(LengthEdit, &QComboBox::editTextChanged, this, guard([this] { LengthEditChange(); }));
    connect(LattitudeEdit, &QLineEdit::textChanged, this, guard([this] { LattitudeEditChange(); }));
    connect(LongtitudeEdit, &QLineEdit::textChanged, this, guard([this] { LongtitudeEditChange(); }));
    connect(Calculate, &QPushButton::clicked, this, guard([this] { CalculateClick(); }));
    connect(Undo, &QPushButton::clicked, this, guard([this] { UndoClick(); }));
    connect(Showoptions, &QAction::triggered, this, guard([this] { ShowoptionsClick(); }));
    connect(AddRemove, &QAction::triggered, this, guard([this] { AddRemoveClick(); }));
    connect(ViewHelp, &QAction::triggered, this, guard([this] { ViewHelpClick(); }));
    connect(ViewReadme, &QAction::triggered, this, guard([this] { ViewReadmeClick(); }));
    connect(ViewAbout, &QAction::triggered, this, guard([this] { ViewAboutClick(); }));
    // The diagram reads the course and reference texts at every paint: any
    // change of them, also one made from code without its check, repaints it.
    for (QComboBox* read : {CourseEdit, ReferenceEdit})
        connect(read->lineEdit(), &QLineEdit::textChanged, surface_, qOverload<>(&QWidget::update));
    // The course and reference boxes are not in this list: they are checked in full at each change
    // and have no leave check.
    for (QWidget* field : std::initializer_list<QWidget*>{WindEdit, LengthEdit, LattitudeEdit, LongtitudeEdit})
        field->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A plain loss of focus is not enough. The test asks whether the focus goes to another
    // control, so that an unfinished text is not judged at other times.
    if (LeavesForAnotherControl(event, watched)) {
        if (watched == WindEdit)
            Guarded([this] { WindEditExit(); });
        else if (watched == LengthEdit)
            Guarded([this] { LengthEditExit(); });
        else if (watched == LattitudeEdit)
            Guarded([this] { LattitudeEditExit(); });
        else if (watched == LongtitudeEdit)
            Guarded([this] { LongtitudeEditExit(); });
    }
    // The event is passed on in either case, since the field still has to handle its own loss of
    // focus.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, for example after being hidden. The
    // flag keeps the start-up work to the first one.
    if (!firstShown_) {
        firstShown_ = true;
        // The first activation runs once the window is on the screen.
        QTimer::singleShot(0, this, [this] { Guarded([this] { FormActivate(); }); });
    }
}

// ---------------------------------------------------------------------------
// Activation, the installed courses and the grid

void TMainForm::FormActivate()
{
    // A box shown from here activates the window again when it closes; that
    // nested activation has nothing left to do.
    if (activating_)
        return;
    // Message boxes run their own event loop, so this method can be entered again before it
    // returns. The flag is cleared on each of the three ways out below.
    activating_ = true;
    try {
        ReadSetupFile();
        // ReadSetupFile returns normally after a missing list has ended the program, so this has
        // to be asked before going on as if the start had succeeded.
        if (ProgramEnded()) {
            activating_ = false;
            return;
        }
        setWindowTitle(QStringLiteral("GPS Kelvane"));
    } catch (const plat::Error& error) {
        // An unreadable or unwritable list would fail again at every
        // activation: say so once and end the program cleanly.
        plat::Messages().ShowError(
            error.text() +
            QStringLiteral("\n\nGPS Kelvane cannot work without its list of installed courses and will close."));
        activating_ = false;
        EndProgram(1);
        return;
    }
    activating_ = false;
}

void TMainForm::ReadSetupFile()
{
    state::ProgramState& s = State();
    // A missing list ends the program, while a list with a bad header is replaced by a new one and
    // the program goes on without courses. A list that cannot be read throws, and FormActivate
    // deals with it.
    if (!course::SetupFileExists(s.ProgramDir)) {
        plat::Messages().ShowError(QStringLiteral("File:") + course::SetupFilePath(s.ProgramDir) +
                                   QStringLiteral(" does not exist"));
        EndProgram(0);
        return;
    }
    // CoursePaths runs parallel to the items of CourseEdit: path i belongs to item i. Both are
    // filled in the same loop or both left empty, and CourseEditChange and UndoClick depend on
    // that.
    s.CoursePaths.clear();
    const QStringList lines = course::ReadSetupLines(s.ProgramDir);
    if (course::HasSetupHeader(lines)) {
        QStringList names;
        for (const course::InstalledCourse& installed : course::InstalledCourses(lines)) {
            names.append(installed.name);
            s.CoursePaths.append(installed.path);
        }
        SetComboItems(CourseEdit, names);
        return;
    }
    ClearComboItems(CourseEdit);
    course::RegenerateSetupFile(s.ProgramDir);
    plat::Messages().ShowInfo(QStringLiteral("File: ") + course::SetupFilePath(s.ProgramDir) +
                              QStringLiteral(" contains bad data.") +
                              QStringLiteral(" A new blanck file has been generated"));
}

void TMainForm::ClearResultGrid()
{
    // Two rows are the title row and one blank row, the smallest grid shown.
    SetGridRowCount(2);
    for (int c = 0; c < 3; ++c)
        SetGridCell(c, 1, QString());
    // An empty result tells the listeners that nothing is shown any more, so that buoys of the old
    // inputs do not stay in use elsewhere. The change checks call this method first for that
    // reason.
    PublishShown({});
}

void TMainForm::PublishShown(calc::ShownResult shown)
{
    // The result is stored before the signal goes out, so a listener that asks the window through
    // Shown() gets the same result as the one in the signal.
    shown_ = std::move(shown);
    emit ShownResultChanged(shown_);
}

// Gathers what the window shows now: input texts, course, units and grid. Facts of the calculation
// itself, such as its time and the length used, are not on the screen; the caller adds them.
calc::ShownResult TMainForm::ResultOnScreen(calc::ShownResult::Origin origin, const calc::GridModel& grid) const
{
    const state::ProgramState& s = State();
    calc::ShownResult shown;
    shown.origin = origin;
    shown.inputs = {WindEdit->text(),          CourseEdit->currentText(), ReferenceEdit->currentText(),
                    LengthEdit->currentText(), LattitudeEdit->text(),     LongtitudeEdit->text()};
    // Without a loaded course the path, header and points stay empty, so a result does not carry
    // the remains of an earlier course.
    if (s.Course.IsLoaded()) {
        shown.coursePath = coursePath_;
        shown.courseHeader = s.Course.CourseHeader;
        shown.coursePoints = s.Course.CoursePoints;
    }
    shown.distanceUnit = s.DistanceUnit;
    shown.positionFormat = s.PositionFormat;
    shown.grid = grid;
    // Row 0 holds the titles, so buoy k of the degree lists belongs to grid row k + 1: the first
    // buoy is entry 0 and row 1. Each row adds one entry to both lists, readable or not.
    for (int r = 1; r < shown.grid.RowCount(); ++r) {
        shown.latitudes.append(ShownDegrees(shown.grid.Cell(1, r), false, s.PositionFormat));
        shown.longitudes.append(ShownDegrees(shown.grid.Cell(2, r), true, s.PositionFormat));
    }
    return shown;
}

void TMainForm::SetReferenceFromGps(const QString& source)
{
    // Has to be called after the position texts are set, because PositionEditChange clears this
    // source at each ordinary change.
    referenceFromGps_ = source;
}

int TMainForm::GridRowCount() const
{
    // The ui:: prefix is needed here and in the three methods below: inside the class the bare
    // name would find the member itself and not the free function.
    return ui::GridRowCount(Grid);
}
void TMainForm::SetGridRowCount(int rows)
{
    ui::SetGridRowCount(Grid, rows);
}
QString TMainForm::GridCell(int column, int row) const
{
    return ui::GridCell(Grid, column, row);
}
void TMainForm::SetGridCell(int column, int row, const QString& text)
{
    ui::SetGridCell(Grid, column, row, text);
}

calc::GridModel TMainForm::GridContents() const
{
    calc::GridModel grid;
    // The rows include the title row, so the model read here has the same shape as the one
    // CalculateGrid returns.
    grid.SetRowCount(GridRowCount());
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCell(c, r, GridCell(c, r));
    return grid;
}

void TMainForm::SetGridContents(const calc::GridModel& grid, bool titles)
{
    // Repainting is held back until the grid is complete, and has to be switched on again at the
    // end or the table would stay frozen.
    Grid->setUpdatesEnabled(false);
    // The row count is set before the model's signals are blocked, because the view has to hear of
    // added and removed rows to keep its own bookkeeping right.
    SetGridRowCount(grid.RowCount());
    if (titles)
        for (int c = 0; c < 3; ++c)
            SetGridCell(c, 0, grid.Cell(c, 0));
    {
        // The cells are filled with the model's change signals held back and
        // announced once for the whole grid: a signal per cell (3,000 for
        // 1,000 buoys) took nearly half of the time of filling the grid.
        const QSignalBlocker hold(Grid->model());
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                SetGridCell(c, r, grid.Cell(c, r));
    }
    // The blocker has gone out of scope by now, otherwise this signal would be swallowed too. A
    // model without rows has no valid corner cells to announce.
    if (QAbstractItemModel* model = Grid->model(); model->rowCount() > 0)
        emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
    Grid->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------
// The course, its choices and the diagram

bool TMainForm::LoadCourseFile(const QString& path)
{
    state::ProgramState& s = State();
    // The old course goes before the new file is read, so a failed read leaves no course loaded
    // rather than the previous one under a new name.
    s.Course = {};
    coursePath_.clear();
    course::CourseReadResult result = course::ReadCourseFile(path);
    if (!result.ok) {
        plat::Messages().ShowError(result.message);
        return false;
    }
    s.Course = std::move(result.data);
    coursePath_ = path;
    // The choices are filled from the course in the program state, so it has to be stored first.
    FillReferenceChoices();
    FillLengthChoices(s.DistanceUnit);
    DrawCourseDiagram();
    return true;
}

void TMainForm::UseStoredCourse(const QString& name, const QString& path, const course::CourseData& data)
{
    // What choosing the course does, with the lines given instead of read.
    ClearResultGrid();
    // SetComboText does not run the change checks, so the steps of CourseEditChange are done here
    // by hand, without its lookup in the installed list. The course therefore need not be
    // installed.
    SetComboText(CourseEdit, name);
    SetComboText(ReferenceEdit, QString());
    // Emptied before FillLengthChoices runs, which would otherwise carry the previous course's
    // length over into the new list.
    SetComboText(LengthEdit, QString());
    SetFieldValidity(CourseEdit, calc::Validity::Normal);
    ReferenceEdit->setEnabled(true);
    LengthEdit->setEnabled(true);
    state::ProgramState& s = State();
    s.Course = data;
    coursePath_ = path;
    FillReferenceChoices();
    FillLengthChoices(s.DistanceUnit);
    DrawCourseDiagram();
}

void TMainForm::FillReferenceChoices()
{
    SetComboItems(ReferenceEdit, State().Course.BuoyNames());
}

void TMainForm::FillLengthChoices(int unit)
{
    // Kept before the list is cleared, so that a length already chosen can be carried into the new
    // unit at the end.
    const QString oldText = LengthEdit->currentText();
    SetComboText(LengthEdit, QString());
    ClearComboItems(LengthEdit);
    Lengthlabel->setText(course::LengthLabelCaption(unit));
    Lengthlabel->adjustSize();
    const course::CourseData& c = State().Course;
    // The caption above has already taken the new unit by this point. Without a course there are
    // no lengths to offer, and the field stays empty.
    if (CourseEdit->currentText().isEmpty() || !c.IsLoaded())
        return;
    const QStringList items = course::LengthItems(c.CourseHeader, unit);
    SetComboItems(LengthEdit, items);
    if (oldText.isEmpty())
        return;
    // The old text may be in another unit than `unit`, so it is converted and matched against the
    // new items instead of being put back as it was.
    SetComboText(LengthEdit, course::CarryLengthText(oldText, unit, items));
}

void TMainForm::DrawCourseDiagram()
{
    // Qt paints only in paint events: show the title now and draw the whole
    // diagram, erased first, at the next paint.
    const course::CourseData& c = State().Course;
    // The title is shown just for a named and loaded course; otherwise the label keeps its text
    // until the next paint supplies one.
    if (!CourseEdit->currentText().isEmpty() && c.IsLoaded())
        CourseLabel->setText(c.CourseHeader.value(course::kCourseTitle));
    surface_->update();
}

void TMainForm::ClearCourseDiagram()
{
    // Nothing is erased here. The next paint decides from the course text at that moment what to
    // draw, so the text has to be changed first for the diagram to go.
    surface_->update();
}

void TMainForm::FormPaint(QPainter& painter)
{
    diagram::PainterCanvas canvas(painter, WindowFont());
    // Layout is a child of the surface being painted, so its position can serve as painter
    // coordinates without conversion.
    const diagram::FrameRect frame{Layout->x(), Layout->y(), Layout->width(), Layout->height()};
    diagram::DiagramInput input{&State().Course, frame, CourseEdit->currentText(), ReferenceEdit->currentText(),
                                WindEdit->text()};
    // The drawing returns a title when it has one to show. The label is touched just when the
    // title differs, so an ordinary repaint leaves it alone.
    if (const auto title = diagram::DrawCourseDiagram(canvas, input, true); title && CourseLabel->text() != *title)
        CourseLabel->setText(*title);
}

// ---------------------------------------------------------------------------
// Input checks: the library judges, the window colours the field and shows the
// message in the order the check gives.

namespace {

void ShowLeaveCheck(QWidget* field, const calc::LeaveCheck& check)
{
    // The check decides which the user meets first. With messageFirst the field keeps its old
    // colour while the box is open; otherwise the colour is already there behind it, and an empty
    // message shows no box.
    if (check.messageFirst)
        plat::Messages().ShowError(check.message);
    SetFieldValidity(field, check.colour);
    if (!check.messageFirst && !check.message.isEmpty())
        plat::Messages().ShowError(check.message);
}

}  // namespace

void TMainForm::WindEditChange()
{
    ClearResultGrid();
    SetFieldValidity(WindEdit, calc::WindTyping(WindEdit->text()));
}

void TMainForm::WindEditExit()
{
    // No number is stored for the wind: RunCalculation reads it from the text again.
    ShowLeaveCheck(WindEdit, calc::WindLeave(WindEdit->text()));
}

void TMainForm::CourseEditChange()
{
    // An accepted name loads its file; an empty or refused one disables the reference and length
    // fields. The old result and dependent texts go first, since they are wrong for another course
    // in all three cases.
    ClearResultGrid();
    SetComboText(ReferenceEdit, QString());
    SetComboText(LengthEdit, QString());
    const QString text = CourseEdit->currentText();
    if (text.isEmpty()) {
        SetFieldValidity(CourseEdit, calc::Validity::Normal);
        ClearCourseDiagram();
        ReferenceEdit->setEnabled(false);
        SetComboText(LengthEdit, QString());
        LengthEdit->setEnabled(false);
        return;
    }
    // The chosen item; a text typed like an item without choosing it takes
    // the first matching item.
    const QStringList courses = ComboItems(CourseEdit);
    const calc::LeaveCheck check = calc::ChoiceCheck(text, courses);
    if (check.Refused()) {
        ClearCourseDiagram();
        ClearComboItems(ReferenceEdit);
        ReferenceEdit->setEnabled(false);
        ClearComboItems(LengthEdit);
        LengthEdit->setEnabled(false);
        plat::Messages().ShowError(check.message);
        SetFieldValidity(CourseEdit, check.colour);
        return;
    }
    // The chosen index tells items of the same name apart. With the names A, B, A, choosing the
    // third gives index 2 and its own path. If A is typed while B is the current item, the texts
    // differ and the first match, index 0, is taken.
    int index = CourseEdit->currentIndex();
    if (index < 0 || CourseEdit->itemText(index) != text)
        index = static_cast<int>(courses.indexOf(text));
    ClearComboItems(ReferenceEdit);
    ReferenceEdit->setEnabled(true);
    ClearComboItems(LengthEdit);
    LengthEdit->setEnabled(true);
    SetFieldValidity(CourseEdit, calc::Validity::Normal);
    State().Course = {};
    LoadCourseFile(plat::LineAt(State().CoursePaths, index));
}

void TMainForm::ReferenceEditChange()
{
    // The positions depend on which buoy is the reference, so the grid is cleared even when the
    // new text is refused below.
    ClearResultGrid();
    const QString text = ReferenceEdit->currentText();
    if (text.isEmpty()) {
        SetFieldValidity(ReferenceEdit, calc::Validity::Normal);
        return;
    }
    // Refused: red, the diagram redrawn without a reference, then the message.
    const calc::LeaveCheck check = calc::ChoiceCheck(text, ComboItems(ReferenceEdit));
    SetFieldValidity(ReferenceEdit, check.colour);
    DrawCourseDiagram();
    if (check.Refused())
        plat::Messages().ShowError(check.message);
}

void TMainForm::LengthEditChange()
{
    ClearResultGrid();
    const QString text = LengthEdit->currentText();
    if (text.isEmpty()) {
        SetFieldValidity(LengthEdit, calc::Validity::Normal);
        return;
    }
    // Typing just sets the colour. The length in the program state stays as it was until
    // LengthEditExit stores the new one.
    SetFieldValidity(LengthEdit, calc::LengthTyping(text, ComboItems(LengthEdit)));
}

void TMainForm::LengthEditExit()
{
    const QString text = LengthEdit->currentText();
    if (text.isEmpty()) {
        SetFieldValidity(LengthEdit, calc::Validity::Normal);
        // An empty field leaves the stored length alone; it cannot reach a calculation, because
        // InputsReady refuses empty texts.
        return;
    }
    // A text or item that is not a number throws: the general error report
    // names it, and colour and length stay as they were.
    const calc::LeaveCheck check = calc::LengthLeave(text, ComboItems(LengthEdit), State().DistanceUnit);
    ShowLeaveCheck(LengthEdit, check);
    // The value is kept in nautical miles whatever unit the field shows, so the calculation needs
    // no unit. LengthLeave has to supply a value whenever it returns normally.
    State().CourseLengthNM = *check.stored;
}

void TMainForm::PositionEditChange(QLineEdit* edit, bool longitude)
{
    // A changed text no longer counts as the GPS position, so its source is forgotten. While
    // rewritingPositions_ is set the source is kept.
    if (!rewritingPositions_)
        referenceFromGps_.clear();
    ClearResultGrid();
    const QString text = edit->text();
    if (text.isEmpty()) {
        SetFieldValidity(edit, calc::Validity::Normal);
        return;
    }
    SetFieldValidity(edit, calc::PositionTyping(text, longitude, State().PositionFormat));
}

void TMainForm::PositionEditExit(QLineEdit* edit, bool longitude)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        SetFieldValidity(edit, calc::Validity::Normal);
        return;
    }
    // The value is stored, a failure code too, before the message shows.
    state::ProgramState& s = State();
    // The text is read in the current position format, and the result goes to the longitude or
    // latitude of the program state, from which RunCalculation takes it.
    const calc::LeaveCheck check = calc::PositionLeave(text, longitude, s.PositionFormat);
    (longitude ? s.RefLongitude : s.RefLatitude) = *check.stored;
    ShowLeaveCheck(edit, check);
}

void TMainForm::LattitudeEditChange()
{
    PositionEditChange(LattitudeEdit, false);
}
void TMainForm::LattitudeEditExit()
{
    PositionEditExit(LattitudeEdit, false);
}
void TMainForm::LongtitudeEditChange()
{
    PositionEditChange(LongtitudeEdit, true);
}
void TMainForm::LongtitudeEditExit()
{
    PositionEditExit(LongtitudeEdit, true);
}

// ---------------------------------------------------------------------------
// Calculate and Undo

void TMainForm::CalculateClick()
{
    RunCalculation();
}

bool TMainForm::InputsReady() const
{
    // The two arrays pair up by index, so an input added to one has to be added to the other at
    // the same place, and the loop's count raised.
    const QString texts[] = {WindEdit->text(),          CourseEdit->currentText(), ReferenceEdit->currentText(),
                             LengthEdit->currentText(), LattitudeEdit->text(),     LongtitudeEdit->text()};
    const QWidget* fields[] = {WindEdit, CourseEdit, ReferenceEdit, LengthEdit, LattitudeEdit, LongtitudeEdit};
    // The colour serves as the record of validity: a field that a check has left in any but the
    // normal colour blocks the calculation.
    for (int i = 0; i < 6; ++i)
        if (texts[i].isEmpty() || !HasNormalColour(fields[i]))
            return false;
    return true;
}

void TMainForm::RunCalculation()
{
    if (!InputsReady()) {
        plat::Messages().ShowInfo(calc::MissingDataMessage());
        return;
    }
    const state::ProgramState& s = State();
    calc::CalcInput input;
    input.course = &s.Course;
    // The wind is read from its text, while length and position below come from the program state,
    // where the leave checks stored them.
    input.wind = calc::WindValue(WindEdit->text());
    input.reference = ReferenceEdit->currentText();
    input.buoyNames = ComboItems(ReferenceEdit);
    input.lengthNM = s.CourseLengthNM;
    input.refLatitude = s.RefLatitude;
    input.refLongitude = s.RefLongitude;
    input.format = s.PositionFormat;
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);
    // The result Undo would have brought back, without the one it replaced.
    QSharedPointer<const calc::ShownResult> replaced;
    // Keeps one earlier result and no chain. After calculations A, B and C, C holds B as replaced,
    // and B's own link to A is cut, so the memory used does not grow with each calculation.
    if (Undo->isEnabled() && undoResult_) {
        calc::ShownResult before = *undoResult_;
        before.replaced.reset();
        replaced = QSharedPointer<const calc::ShownResult>::create(std::move(before));
    }
    SetGridContents(grid);
    Undo->setEnabled(true);
    // The snapshot is of the calculation just made. Undo therefore returns to the latest
    // calculation after the inputs were changed, not to the one before it.
    TakeUndoSnapshot(grid);

    calc::ShownResult shown = ResultOnScreen(calc::ShownResult::Origin::Calculate, grid);
    shown.referenceFromGps = referenceFromGps_;
    shown.calculatedAt = QDateTime::currentDateTimeUtc();
    shown.replaced = replaced;
    shown.computed = std::move(positions);
    shown.lengthNM = input.lengthNM;
    // The copy for Undo is made before the result is moved into PublishShown, and after the last
    // of its facts is filled in.
    undoResult_ = QSharedPointer<const calc::ShownResult>::create(shown);
    PublishShown(std::move(shown));
}

void TMainForm::TakeUndoSnapshot(const calc::GridModel& grid)
{
    state::ProgramState& s = State();
    const calc::InputTexts inputs{WindEdit->text(),          CourseEdit->currentText(), ReferenceEdit->currentText(),
                                  LengthEdit->currentText(), LattitudeEdit->text(),     LongtitudeEdit->text()};
    s.UndoSnapshot = calc::MakeUndoSnapshot(inputs, grid);
    // The numbers are saved beside the texts, because setting the texts back does not run the
    // leave checks that would store them.
    s.SavedLatitude = s.RefLatitude;
    s.SavedLongitude = s.RefLongitude;
}

void TMainForm::UndoClick()
{
    state::ProgramState& s = State();
    const QStringList& snap = s.UndoSnapshot;
    const calc::InputTexts inputs = calc::SnapshotInputs(snap);
    // The wind and position texts come first because their change checks clear the grid; filled
    // earlier, it would be emptied again.
    WindEdit->setText(inputs.wind);           // runs its change check
    SetComboText(CourseEdit, inputs.course);  // runs none
    LattitudeEdit->setText(inputs.latitude);
    LongtitudeEdit->setText(inputs.longitude);
    // Stored directly, as setting the texts above ran their change checks but not the leave
    // checks.
    s.RefLatitude = s.SavedLatitude;
    s.RefLongitude = s.SavedLongitude;
    SetGridContents(calc::SnapshotGrid(snap), false);  // the title row stays

    // The course is looked up again by name, because its place in the list may have changed since
    // the calculation. Case is ignored, and -1 means the list has no such course now.
    const int index = [&] {
        const QStringList items = ComboItems(CourseEdit);
        for (int i = 0; i < items.size(); ++i)
            if (items[i].compare(inputs.course, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }();
    const QString path = plat::LineAt(s.CoursePaths, index);
    // The length text is restored below; the reload must not carry it over
    // into the other unit (a text that is not a number would stop the undo).
    SetComboText(LengthEdit, QString());
    // Loading refills the reference and length lists, so the two texts are set after it.
    LoadCourseFile(path);
    SetComboText(ReferenceEdit, inputs.reference);
    SetComboText(LengthEdit, inputs.length);
    // Drawn again now that the reference is back; the drawing asked for while loading came before
    // it was set.
    DrawCourseDiagram();

    // The calculation's own facts come back with it.
    calc::ShownResult shown = ResultOnScreen(calc::ShownResult::Origin::Undo, GridContents());
    if (undoResult_) {
        // Setting the position texts above cleared the GPS source, so the member is restored
        // together with the result; a later Calculate then still knows where the reference came
        // from.
        shown.referenceFromGps = referenceFromGps_ = undoResult_->referenceFromGps;
        shown.calculatedAt = undoResult_->calculatedAt;
        shown.replaced = undoResult_->replaced;
        shown.computed = undoResult_->computed;
        shown.lengthNM = undoResult_->lengthNM;
    }
    PublishShown(std::move(shown));
}

}  // namespace ui
