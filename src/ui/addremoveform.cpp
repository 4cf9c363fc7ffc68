/*
 * Lets the user browse for course files and add them to, or remove them from, the installed
 * courses in the setup file. A chosen drive or folder goes through SetDirectory, which moves the
 * tree and gives the file list a fresh model; a clicked file puts its name into FilenameEdit, from
 * which AddClick takes it. AddClick and RemoveCourse read the setup lines anew, write them back
 * and refill the grid from them, so the grid is only a view of that file. The file-system models
 * are made at the first showing. Grid rows are counted with the titles as row 0 and the courses
 * from row 1.
 */
#include "ui/addremoveform.h"

#include "course/setupfile.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "state/programstate.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace ui {

using state::State;

namespace {

const QString kCourseMask = QStringLiteral("*.crs");
const QString kAllFilesMask = QStringLiteral("*.*");
const QChar kSeparator = QLatin1Char('/');

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + path;
}

// The file name without its directories.
QString BareName(const QString& path)
{
    // Without a separator lastIndexOf gives -1, and mid(0) is the whole text.
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

// The extension from the last dot of the file name on ("" when it has none).
QString Extension(const QString& fileName)
{
    // The dot is looked for in the bare name only, so "/data.old/course" has no extension rather
    // than ".old/course".
    const QString name = BareName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Judged by the path alone. The closing slash asks for a folder below, so "/mnt" itself does not
// count as removable.
bool IsRemovableMount(const QString& root)
{
    return root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")) ||
           root.startsWith(QStringLiteral("/mnt/"));
}

// The drive a directory lies on: the longest mount root that contains it.
int DriveIndexOf(const QComboBox* drives, const QString& dir)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemData(i).toString();
        // The separator is added before comparing, so that "/media/a" is not taken to contain
        // "/media/ab/x". The root "/" already ends in one and must not get a second.
        const bool contains = root == dir || dir.startsWith(root.endsWith(kSeparator) ? root : root + kSeparator);
        // For "/media/usb/courses" both "/" (length 1) and "/media/usb" (length 10) match, and the
        // longer one wins whatever the order of the list.
        if (contains && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

}  // namespace

// An absolute name ignores the directory; a relative one is joined to it: "../b/x.crs" in
// "/home/a" gives "/home/b/x.crs". An empty name gives the directory with a closing separator.
QString AbsolutePathIn(const QString& dir, const QString& name)
{
    if (name.startsWith(kSeparator))
        return QDir::cleanPath(name);
    const QString joined = dir.endsWith(kSeparator) ? dir + name : dir + kSeparator + name;
    // Resolve "." and ".." of a typed relative name; a bare name stays as joined.
    return name.isEmpty() ? joined : QDir::cleanPath(joined);
}

QStringList MountedDrives()
{
    QStringList removable;
    QStringList others;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = QDir::fromNativeSeparators(volume.rootPath());
        // The root directory is left out here because it is put first below; a mount point
        // reported twice is taken once.
        if (root == QStringLiteral("/") || removable.contains(root) || others.contains(root))
            continue;
        (IsRemovableMount(root) ? removable : others).append(root);
    }
    // Each group is sorted by itself, which keeps removable drives ahead of the others in the
    // list.
    removable.sort();
    others.sort();
    return QStringList{QStringLiteral("/")} + removable + others;
}

TAddRemoveForm::TAddRemoveForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddRemoveForm"));
    setWindowTitle(QStringLiteral("Add / Remove Course"));
    // A fixed single border with the system menu and the minimise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // WireEvents connects controls that BuildLayout has made, so the order is fixed. Filling the
    // boxes before they are connected also keeps their first entries from setting off the
    // handlers.
    BuildLayout();
    WireEvents();
    setFixedSize(671, 318);
    // The file system is first browsed when the dialog opens (showEvent):
    // listing directories (and looking up their icons) while the program
    // starts would delay its window.
    SetFileMask(kCourseMask);
}

// Makes the folder tree's model once; further calls return at once, so both showEvent and
// SetDirectory can call it without knowing which comes first.
void TAddRemoveForm::OpenFileSystem()
{
    if (DirectoryModel)
        return;
    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirectoryListBox->setModel(DirectoryModel);
    // Column 0 is the name; the size, type and date columns beside it are hidden.
    for (int column = 1; column < DirectoryModel->columnCount(); ++column)
        DirectoryListBox->hideColumn(column);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // before it would listen to the wrong one.
    connect(DirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // SetDirectory moves the current row itself and sets following_ meanwhile; without
                // this test it would be called again from within its own work.
                if (!following_ && current.isValid())
                    Guarded([&] { SetDirectory(DirectoryModel->filePath(current)); });
            });
    // The model lists directories in the background: once the folders on the
    // way to the browsed one are in, the tree can bring it into view.
    // The model lists and sorts directories in the background, so rows move
    // for a while after the browsed folder was chosen: the tree follows them
    // and keeps the folder in view until the user takes the tree over.
    const auto follow = [this] {
        // Scrolling waits for the event loop, so that the model has finished the change it is
        // reporting. The flag is tested again then, because the user may have taken the tree over
        // in between.
        if (revealing_)
            QTimer::singleShot(0, this, [this] {
                if (revealing_)
                    DirectoryListBox->scrollTo(DirectoryModel->index(directory_));
            });
    };
    connect(DirectoryModel, &QFileSystemModel::directoryLoaded, this, follow);
    connect(DirectoryModel, &QAbstractItemModel::rowsInserted, this, follow);
    connect(DirectoryModel, &QAbstractItemModel::layoutChanged, this, follow);
    connect(DirectoryListBox->verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { revealing_ = false; });
    // Mouse and wheel events arrive at the viewport, keys at the tree itself, so both are watched
    // for the user taking over.
    DirectoryListBox->viewport()->installEventFilter(this);
    DirectoryListBox->installEventFilter(this);
}

void TAddRemoveForm::NewFileModel()
{
    // A file-system model keeps every folder on the way to a root it was once
    // given, mask or not: a fresh model for each directory lists its files alone.
    QFileSystemModel* old = FileModel;
    // setModel gives the view a new selection model but does not delete the old one, so it is
    // remembered here and deleted below.
    QItemSelectionModel* oldSelection = FileListBox->selectionModel();
    FileModel = new QFileSystemModel(this);
    // Name filters without QDir::CaseSensitive match regardless of letter case.
    FileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // Files that do not match the mask are hidden; by default they would be shown greyed.
    FileModel->setNameFilterDisables(false);
    FileListBox->setModel(FileModel);
    // The new model knows no mask yet, so the chosen one is applied again.
    SetFileMask(mask_);
    // Deleted only once the view has let go of them. On the first call there is no old model, and
    // deleting a null pointer does nothing.
    delete oldSelection;
    delete old;
}

// Creates every control at fixed pixel positions and connects nothing. The form's pointers to the
// controls are set here, so nothing may use them earlier.
void TAddRemoveForm::BuildLayout()
{
    Bevel1 = NewBevel(this, 8, 8, 657, 305, QFrame::Raised);

    Label1 = NewLabel(this, 16, 16, QStringLiteral("Directory:"));
    DirectoryListBox = new QTreeView(this);
    DirectoryListBox->setGeometry(16, 40, 201, 209);
    DirectoryListBox->setHeaderHidden(true);
    DirectoryListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Label2 = NewLabel(this, 16, 256, QStringLiteral("Drive:"));
    DriveComboBox = new QComboBox(this);
    DriveComboBox->setGeometry(16, 280, 201, 22);
    for (const QString& root : MountedDrives()) {
        const QString name = QStorageInfo(root).name();
        // The text may carry the volume's name, as in "/media/usb [CHARTS]", so the plain root is
        // stored as item data, and DriveIndexOf and the drive handler read that.
        DriveComboBox->addItem(name.isEmpty() ? root : root + QStringLiteral(" [") + name + QLatin1Char(']'), root);
    }

    Label3 = NewLabel(this, 232, 16, QStringLiteral("File List:"));
    FileListBox = new QListView(this);
    FileListBox->setGeometry(232, 40, 161, 153);
    FileListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox->setSelectionMode(QAbstractItemView::SingleSelection);

    Label5 = NewLabel(this, 232, 200, QStringLiteral("Filename:"));
    FilenameEdit = new QLineEdit(kCourseMask, this);
    FilenameEdit->setGeometry(232, 224, 161, 25);

    Label4 = NewLabel(this, 232, 256, QStringLiteral("Filter:"));
    FilterComboBox = new QComboBox(this);
    FilterComboBox->setGeometry(232, 280, 161, 24);
    FilterComboBox->addItem(QStringLiteral("Course Files (*.crs)"), kCourseMask);
    FilterComboBox->addItem(QStringLiteral("All Files (*.*)"), kAllFilesMask);

    Label6 = NewLabel(this, 408, 16, QStringLiteral("Installed Files:"));
    // One row for courses from the start; the titles are in the header, not in a table row.
    InstalledFilesGrid = new QTableWidget(1, 2, this);
    InstalledFilesGrid->setGeometry(408, 40, 249, 209);
    InstalledFilesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstalledFilesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    InstalledFilesGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    InstalledFilesGrid->verticalHeader()->hide();
    InstalledFilesGrid->verticalHeader()->setDefaultSectionSize(24);
    QHeaderView* titles = InstalledFilesGrid->horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setFixedHeight(24);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 2; ++c) {
        // The titles are created blank; FormActivate writes them.
        InstalledFilesGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        InstalledFilesGrid->setColumnWidth(c, 115);
    }
    // Mouse moves are followed without a button held, over cells and titles.
    InstalledFilesGrid->viewport()->setMouseTracking(true);
    // The header has a viewport of its own, which the setting above does not reach.
    titles->viewport()->setMouseTracking(true);

    Add = new QPushButton(QStringLiteral("Add"), this);
    Add->setGeometry(416, 280, 73, 25);
    // Add and Remove both start disabled; the first click on a file, the file name or an installed
    // course enables one of them.
    Add->setEnabled(false);
    Remove = new QPushButton(QStringLiteral("Remove"), this);
    Remove->setGeometry(496, 280, 73, 25);
    Remove->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setGeometry(576, 280, 73, 25);
    BitBtn2->setDefault(true);

    // Each control is named by its label for screen readers.
    const std::pair<QLabel*, QWidget*> labelled[] = {{Label1, DirectoryListBox}, {Label2, DriveComboBox},
                                                     {Label3, FileListBox},      {Label5, FilenameEdit},
                                                     {Label4, FilterComboBox},   {Label6, InstalledFilesGrid}};
    for (const auto& [label, control] : labelled) {
        label->setBuddy(control);
        // Drops the colon: "Drive:" is read out as "Drive".
        control->setAccessibleName(label->text().chopped(1));
    }

    QWidget* order[] = {DirectoryListBox,   DriveComboBox, FileListBox, FilenameEdit, FilterComboBox,
                        InstalledFilesGrid, Add,           Remove,      BitBtn2};
    // setTabOrder links two controls at a time, so nine controls take eight calls, each starting
    // from the control where the last one ended.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Connects the controls to their handlers. Most go through signals; clicks in the file name box
// and mouse moves and double clicks over the grid are caught by eventFilter, installed at the end.
void TAddRemoveForm::WireEvents()
{
    // activated comes only from a choice by the user, so the drive that SetDirectory sets itself
    // does not lead back here.
    connect(DriveComboBox, &QComboBox::activated, this,
            [this](int index) { Guarded([&] { SetDirectory(DriveComboBox->itemData(index).toString()); }); });
    connect(FilterComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { Guarded([&] { SetFileMask(FilterComboBox->itemData(index).toString()); }); });
    connect(FileListBox, &QListView::clicked, this, [this](const QModelIndex& index) {
        Guarded([&] {
            FilenameEdit->setText(FileModel->fileName(index));
            FileListBoxClick();
        });
    });
    // The first click of the pair has already put the file's name into FilenameEdit, so AddClick
    // needs no index.
    connect(FileListBox, &QListView::doubleClicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(InstalledFilesGrid, &QTableWidget::cellClicked, this,
            [this] { Guarded([this] { InstalledFilesGridClick(); }); });
    connect(Add, &QPushButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(Remove, &QPushButton::clicked, this, [this] { Guarded([this] { RemoveClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    FilenameEdit->installEventFilter(this);
    InstalledFilesGrid->viewport()->installEventFilter(this);
    InstalledFilesGrid->horizontalHeader()->viewport()->installEventFilter(this);
}

bool TAddRemoveForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Guarded([this] { FormActivate(); });
    return QDialog::event(event);
}

void TAddRemoveForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SetOkGlyph(BitBtn2);
    // Called before the directory is chosen, so the tree has its model even when a folder is
    // already set and SetDirectory is skipped.
    OpenFileSystem();
    // Only the first showing goes to the program's directory; later ones keep the folder browsed
    // last.
    if (directory_.isEmpty())
        SetDirectory(State().ProgramDir.isEmpty() ? QDir::currentPath() : State().ProgramDir);
    // Each opening activates the dialog, also where the window system
    // reports no activation.
    Guarded([this] { FormActivate(); });
}

// Watches events without holding them back: each path ends in the base class, so the control still
// handles the click, key or wheel itself.
bool TAddRemoveForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DirectoryListBox || (DirectoryListBox && watched == DirectoryListBox->viewport())) {
        const QEvent::Type type = event->type();
        // Any of these means the user is moving the tree, so the automatic scrolling to the
        // browsed folder ends until SetDirectory starts it again.
        if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress)
            revealing_ = false;
        return QDialog::eventFilter(watched, event);
    }
    if (watched == FilenameEdit) {
        // Acts on the release of the left button, after the press has placed the cursor.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Guarded([this] { FilenameEditClick(); });
        return QDialog::eventFilter(watched, event);
    }
    auto* area = qobject_cast<QWidget*>(watched);
    if (area &&
        (area == InstalledFilesGrid->viewport() || area == InstalledFilesGrid->horizontalHeader()->viewport())) {
        if (event->type() == QEvent::MouseMove) {
            // Cells and titles each report positions from their own corner. Both are mapped to the
            // table's coordinates, the ones GridRowAt expects.
            const QPoint p = area->mapTo(InstalledFilesGrid, static_cast<QMouseEvent*>(event)->position().toPoint());
            Guarded([&] { InstalledFilesGridMouseMove(p.x(), p.y()); });
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The event's own position is not passed on; the handler uses the one stored by the
            // last mouse move.
            Guarded([this] { InstalledFilesGridDblClick(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Browsing

void TAddRemoveForm::SetDirectory(const QString& dir)
{
    OpenFileSystem();
    // The tree always starts at "/", so that every folder can be reached; it is set on the first
    // call only.
    if (DirectoryModel->rootPath() != QStringLiteral("/"))
        DirectoryModel->setRootPath(QStringLiteral("/"));
    // Stored absolute, with forward slashes and without "..", because DriveIndexOf compares it as
    // text and AddClick joins file names to it.
    directory_ = QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(dir).absoluteFilePath()));
    // following_ covers the two calls that move the tree, so their change of the current row is
    // not taken for a choice by the user. revealing_ outlasts this method and lets the tree follow
    // while folders are still being listed.
    following_ = true;
    revealing_ = true;
    const QModelIndex node = DirectoryModel->index(directory_);
    DirectoryListBox->setCurrentIndex(node);
    DirectoryListBox->scrollTo(node);
    following_ = false;
    // A folder on no listed drive gives -1 and leaves the drive box as it is.
    if (const int drive = DriveIndexOf(DriveComboBox, directory_); drive >= 0) {
        const QSignalBlocker block(DriveComboBox);
        DriveComboBox->setCurrentIndex(drive);
    }
    NewFileModel();
    FileModel->setRootPath(directory_);
    // The index must come from the model just made, so NewFileModel and the root path go first.
    FileListBox->setRootIndex(FileModel->index(directory_));
}

void TAddRemoveForm::SetFileMask(const QString& mask)
{
    // Kept even when there is no model yet: NewFileModel applies it to each model it makes.
    mask_ = mask;
    if (!FileModel)
        return;
    // "*.*" means every file, also one without a dot in its name.
    FileModel->setNameFilters({mask == kAllFilesMask ? QStringLiteral("*") : mask});
}

// ---------------------------------------------------------------------------
// Handlers

void TAddRemoveForm::FormActivate()
{
    SetGridCell(0, 0, QStringLiteral("Coursename"));
    SetGridCell(1, 0, QStringLiteral("Filename"));
}

// Add and Remove are never enabled together: a click on the file side readies Add, a click in the
// installed grid readies Remove.
void TAddRemoveForm::FileListBoxClick()
{
    Add->setEnabled(true);
    Remove->setEnabled(false);
}

void TAddRemoveForm::FilenameEditClick()
{
    Add->setEnabled(true);
    Remove->setEnabled(false);
}

void TAddRemoveForm::InstalledFilesGridClick()
{
    Add->setEnabled(false);
    Remove->setEnabled(true);
}

// Installs the file named in FilenameEdit. The checks run in order: extension, existence, already
// installed, empty; the first to fail shows its message and returns with the setup file untouched.
void TAddRemoveForm::AddClick()
{
    const QString& programDir = State().ProgramDir;
    const QString fileName = FilenameEdit->text();
    // A relative name is looked for in the browsed folder; a full path typed by hand is taken as
    // it is.
    const QString path = AbsolutePathIn(directory_, fileName);

    // Letter case does not matter, so "RACE.CRS" passes.
    if (Extension(fileName).compare(QStringLiteral(".crs"), Qt::CaseInsensitive) != 0) {
        plat::Messages().ShowError(QStringLiteral("File ") + Quoted(path) + QStringLiteral(" is not a coursefile"));
        return;
    }
    QStringList setup = course::ReadSetupLines(programDir);
    if (!QFileInfo(path).isFile()) {
        plat::Messages().ShowError(QStringLiteral("File ") + Quoted(path) + QStringLiteral("\" Does not exist"));
        return;
    }
    const QStringList courseLines = plat::LoadTextFile(path);
    if (course::IsPathInstalled(setup, path)) {
        plat::Messages().ShowInfo(QStringLiteral("File ") + Quoted(path) + QStringLiteral("\" is allready installed"));
        return;
    }
    // The course's name is its first line: a file without one cannot be listed.
    if (courseLines.isEmpty()) {
        plat::Messages().ShowError(QStringLiteral("File ") + Quoted(path) +
                                   QStringLiteral("\" is empty and is not a coursefile"));
        return;
    }
    // A course takes two lines, its name and then its path, so three courses make six lines. Both
    // are added together to keep the pairs whole.
    setup << courseLines.front() << path;
    course::WriteSetupLines(programDir, setup);
    FillInstalledGrid();
}

// Removes the selected row, unlike the double click, which goes by the mouse position.
void TAddRemoveForm::RemoveClick()
{
    RemoveCourse(SelectedGridRow());
}

void TAddRemoveForm::InstalledFilesGridDblClick()
{
    // A double click on the titles gives row 0 and one on empty space -1; RemoveCourse ignores
    // both.
    RemoveCourse(GridRowAt(State().GridMouseX, State().GridMouseY));
}

void TAddRemoveForm::InstalledFilesGridMouseMove(int x, int y)
{
    State().GridMouseX = x;
    State().GridMouseY = y;
}

// ---------------------------------------------------------------------------
// Operations

void TAddRemoveForm::FillInstalledGrid()
{
    const QStringList lines = course::ReadSetupLines(State().ProgramDir);
    const QList<course::InstalledCourse> courses = course::InstalledCourses(lines);
    // One row for the titles and at least one below: three courses give 4 rows, none gives 2.
    SetGridRowCount(std::max(static_cast<int>(courses.size()) + 1, 2));
    // The row that remains is blanked, or it would still show the course removed last. Its empty
    // name also tells RemoveCourse that there is nothing to remove.
    if (courses.isEmpty()) {
        SetGridCell(0, 1, QString());
        SetGridCell(1, 1, QString());
        return;
    }
    for (int k = 0; k < courses.size(); ++k) {
        SetGridCell(0, k + 1, courses[k].name);
        // Only the file name is shown; the full path stays in the setup file, so the grid cannot
        // tell apart files of the same name in different folders.
        SetGridCell(1, k + 1, BareName(courses[k].path));
    }
}

// Removes the course shown in a row by its name, not by its position, because the setup file is
// read again and may no longer match the grid.
void TAddRemoveForm::RemoveCourse(int row)
{
    // Turns away the titles, the -1 of GridRowAt and rows past the end.
    if (row <= 0 || row >= GridRowCount())
        return;
    // An empty name in the first course row marks an empty list.
    if (GridCell(0, 1).isEmpty())
        return;
    const QString& programDir = State().ProgramDir;
    const QStringList lines = course::ReadSetupLines(programDir);
    const QStringList remaining = course::WithCourseRemoved(lines, GridCell(0, row));
    // No line dropped means the name was not found, so the file is not written.
    if (remaining.size() == lines.size())
        return;
    course::WriteSetupLines(programDir, remaining);
    FillInstalledGrid();
}

// ---------------------------------------------------------------------------
// The grid

int TAddRemoveForm::GridRowCount() const
{
    // The ui:: is needed here and in the three methods below: the member of the same name hides
    // the free function.
    return ui::GridRowCount(InstalledFilesGrid);
}
void TAddRemoveForm::SetGridRowCount(int rows)
{
    ui::SetGridRowCount(InstalledFilesGrid, rows);
}
QString TAddRemoveForm::GridCell(int column, int row) const
{
    return ui::GridCell(InstalledFilesGrid, column, row);
}
void TAddRemoveForm::SetGridCell(int column, int row, const QString& text)
{
    ui::SetGridCell(InstalledFilesGrid, column, row, text);
}

// Finds the row under a point given in the table's coordinates: 0 for the titles, 1 and up for
// courses, -1 for anything else.
int TAddRemoveForm::GridRowAt(int x, int y) const
{
    const QPoint point(x, y);
    const QHeaderView* titles = InstalledFilesGrid->horizontalHeader();
    const QWidget* cells = InstalledFilesGrid->viewport();
    const QRect titleArea(titles->mapTo(InstalledFilesGrid, QPoint(0, 0)), titles->size());
    const QRect cellArea(cells->mapTo(InstalledFilesGrid, QPoint(0, 0)), cells->size());
    // Within the titles, a point to the right of the last column has no section and gives -1.
    if (titles->isVisible() && titleArea.contains(point))
        return titles->logicalIndexAt(point.x() - titleArea.x()) >= 0 ? 0 : -1;
    if (!cellArea.contains(point))
        return -1;
    // columnAt and rowAt count from the viewport's corner, so the offset of the cell area is taken
    // off first.
    const QPoint local = point - cellArea.topLeft();
    if (InstalledFilesGrid->columnAt(local.x()) < 0)
        return -1;
    const int row = InstalledFilesGrid->rowAt(local.y());
    // rowAt counts table rows from 0. In an unscrolled grid with rows 24 high, a point 30 below
    // the titles is in table row 1 and gives 2.
    return row < 0 ? -1 : row + 1;
}

int TAddRemoveForm::SelectedGridRow() const
{
    const int current = InstalledFilesGrid->currentRow();
    // Without a current row the first course is meant; otherwise 1 is added for the titles, so
    // table row 2 gives 3.
    return current < 0 ? 1 : current + 1;
}

}  // namespace ui
