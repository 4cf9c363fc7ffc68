// The course installation dialog: browsing, adding and removing courses in
// "Setup.dat", the refusals, and the main window's course inputs after the
// dialog has closed.
#include "uifixture.h"

#include "ui/addremoveform.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

using testing::Message;
using testing::ProgramFixture;
using testing::SmallCourseLines;

namespace {

const QString kHeader = QStringLiteral("[SetupFile. DO NOT EDIT]");

// Runs `inside` while the dialog is open; the dialog is closed afterwards
// if `inside` left it open (also when a check inside failed).
void WhileOpen(QDialog* dialog, std::function<void()> inside)
{
    QTimer::singleShot(0, dialog, [dialog, inside] {
        inside();
        if (dialog->isVisible())
            dialog->reject();
    });
}

QStringList ListedFiles(const ui::TAddRemoveForm* d)
{
    QStringList names;
    const QModelIndex root = d->FileListBox->rootIndex();
    for (int i = 0; i < d->FileModel->rowCount(root); ++i)
        names << d->FileModel->index(i, 0, root).data().toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList GridRow(const ui::TAddRemoveForm* d, int row)
{
    return {d->GridCell(0, row), d->GridCell(1, row)};
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mouse move without a button over a part of the grid.
void MoveOver(QWidget* area, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, area->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
}

}  // namespace

class TestAddRemove : public QObject {
    Q_OBJECT

private:
    ui::TAddRemoveForm* d = nullptr;

    // A program directory with "first.crs" (and more) installed, and a
    // directory "library" of files to install; the dialog shown, browsing
    // the library.
    void Start(ProgramFixture& f,
               const QList<QPair<QString, QStringList>>& installed = {{"first.crs", SmallCourseLines("First")}})
    {
        f.Install(installed);
        QVERIFY(QDir(f.Dir()).mkpath("library/sub"));
        QVERIFY(QDir(f.Dir()).mkpath("library/folder.crs"));
        f.WriteFile("library/alpha.crs", SmallCourseLines("Alpha"));
        f.WriteFile("library/BETA.CRS", SmallCourseLines("Beta"));
        f.WriteFile("library/notes.txt", {"not a course"});
        f.WriteFile("library/README", {"no extension"});
        f.WriteFile("library/empty.crs", {});
        f.Start();
        d = f.form->AddRemoveForm();
        d->SetDirectory(f.PathOf("library"));
        d->FillInstalledGrid();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        f.messages.Clear();
    }

    // Clicks a file of the list (twice: double-clicks it). The list fills
    // and sorts itself in the background: click until the name is taken.
    void ClickFile(const QString& path, bool twice = false)
    {
        QPoint at;
        const auto click = [&] {
            at = d->FileListBox->visualRect(d->FileModel->index(path)).center();
            if (!d->FileListBox->viewport()->rect().contains(at))
                return false;
            QTest::mouseClick(d->FileListBox->viewport(), Qt::LeftButton, {}, at);
            return d->FilenameEdit->text() == QFileInfo(path).fileName();
        };
        QTRY_VERIFY(click());
        if (twice) {
            QTest::mouseDClick(d->FileListBox->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(d->FileListBox->viewport(), Qt::LeftButton, {}, at);
        }
    }

    QPoint CellCentre(int row) const
    {
        return d->InstalledFilesGrid->visualItemRect(d->InstalledFilesGrid->item(row - 1, 0)).center();
    }

private slots:
    void layout();
    void fileListFollowsDirectoryAndFilter();
    void treeBringsTheBrowsedDirectoryIntoView();
    void fileListAtTheRootShowsOnlyItsFiles_data();
    void fileListAtTheRootShowsOnlyItsFiles();
    void clickingAFileAndAddInstallsIt();
    void typedName_data();
    void typedName();
    void removeButtonRemovesSelectedCourse();
    void doubleClickRemovesCourseUnderMouse_data();
    void doubleClickRemovesCourseUnderMouse();
    void sameNameRemovesFirstInstalled();
    void emptyList_data();
    void emptyList();
    void closingEmptiesCourseInputs_data();
    void closingEmptiesCourseInputs();
    void absolutePath_data();
    void absolutePath();
};

void TestAddRemove::layout()
{
    ProgramFixture f;
    Start(f);
    QCOMPARE(d->windowTitle(), QString("Add / Remove Course"));
    QCOMPARE(d->size(), QSize(671, 318));
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QCOMPARE(d->Bevel1->geometry(), QRect(8, 8, 657, 305));
    QCOMPARE(d->DirectoryListBox->geometry(), QRect(16, 40, 201, 209));
    QCOMPARE(d->DriveComboBox->geometry(), QRect(16, 280, 201, 22));
    QCOMPARE(d->FileListBox->geometry(), QRect(232, 40, 161, 153));
    QCOMPARE(d->FilenameEdit->geometry(), QRect(232, 224, 161, 25));
    QCOMPARE(d->FilterComboBox->geometry(), QRect(232, 280, 161, 24));
    QCOMPARE(d->InstalledFilesGrid->geometry(), QRect(408, 40, 249, 209));
    QCOMPARE(d->Add->geometry(), QRect(416, 280, 73, 25));
    QCOMPARE(d->Remove->geometry(), QRect(496, 280, 73, 25));
    QCOMPARE(d->BitBtn2->geometry(), QRect(576, 280, 73, 25));
    QCOMPARE(d->Label1->text(), QString("Directory:"));
    QCOMPARE(d->Label2->text(), QString("Drive:"));
    QCOMPARE(d->Label3->text(), QString("File List:"));
    QCOMPARE(d->Label4->text(), QString("Filter:"));
    QCOMPARE(d->Label5->text(), QString("Filename:"));
    QCOMPARE(d->Label6->text(), QString("Installed Files:"));
    QCOMPARE(d->FilenameEdit->text(), QString("*.crs"));
    QCOMPARE(d->FilterComboBox->count(), 2);
    QCOMPARE(d->FilterComboBox->itemText(0), QString("Course Files (*.crs)"));
    QCOMPARE(d->FilterComboBox->itemText(1), QString("All Files (*.*)"));
    QCOMPARE(d->FileMask(), QString("*.crs"));
    QCOMPARE(d->DriveComboBox->itemData(0).toString(), QString("/"));
    QVERIFY(!d->Add->isEnabled());
    QVERIFY(!d->Remove->isEnabled());
    QCOMPARE(d->BitBtn2->text(), QString("OK"));
    QVERIFY(d->BitBtn2->isDefault());
    QCOMPARE(d->InstalledFilesGrid->columnCount(), 2);
    QCOMPARE(d->InstalledFilesGrid->columnWidth(0), 115);
    QCOMPARE(d->InstalledFilesGrid->columnWidth(1), 115);
    QCOMPARE(d->InstalledFilesGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(GridRow(d, 0), QStringList({"Coursename", "Filename"}));
    QCOMPARE(GridRow(d, 1), QStringList({"First", "first.crs"}));
    QCOMPARE(d->GridRowCount(), 2);
}

void TestAddRemove::fileListFollowsDirectoryAndFilter()
{
    ProgramFixture f;
    Start(f);
    // Course files in either letter case, nothing else.
    QTRY_COMPARE(ListedFiles(d), QStringList({"alpha.crs", "BETA.CRS", "empty.crs"}));
    d->FilterComboBox->setCurrentIndex(1);
    QCOMPARE(d->FileMask(), QString("*.*"));
    QTRY_COMPARE(ListedFiles(d), QStringList({"alpha.crs", "BETA.CRS", "empty.crs", "notes.txt", "README"}));
    d->FilterComboBox->setCurrentIndex(0);
    QTRY_COMPARE(ListedFiles(d), QStringList({"alpha.crs", "BETA.CRS", "empty.crs"}));

    // The tree shows the browsed directory; clicking a directory browses it.
    const QModelIndex library = d->DirectoryModel->index(f.PathOf("library"));
    QCOMPARE(d->DirectoryListBox->currentIndex(), library);
    d->DirectoryListBox->expand(library);
    // The tree fills and sorts itself in the background: click again until
    // the row has settled under the mouse.
    QTreeView* tree = d->DirectoryListBox;
    const auto clickSub = [&] {
        const QModelIndex sub = d->DirectoryModel->index(f.PathOf("library/sub"));
        tree->scrollTo(sub);
        const QPoint at = tree->visualRect(sub).center();
        if (!tree->viewport()->rect().contains(at))
            return false;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        return d->Directory() == f.PathOf("library/sub");
    };
    QTRY_VERIFY(clickSub());
    QCOMPARE(tree->currentIndex(), d->DirectoryModel->index(f.PathOf("library/sub")));
    QTRY_COMPARE(ListedFiles(d), QStringList());

    // Choosing the root volume browses its root.
    emit d->DriveComboBox->activated(0);
    QCOMPARE(d->Directory(), QString("/"));
    QCOMPARE(d->DirectoryListBox->currentIndex(), d->DirectoryModel->index("/"));
    QCOMPARE(d->DriveComboBox->currentIndex(), 0);
}

void TestAddRemove::treeBringsTheBrowsedDirectoryIntoView()
{
    // A folder deep below the root, at the dialog's first opening: the tree
    // fills in the background and must end with the folder in view.
    ProgramFixture f;
    f.Install({});
    QVERIFY(QDir(f.Dir()).mkpath("a/b/c/d/e/f/g/h/deep"));
    f.Start();
    d = f.form->AddRemoveForm();
    d->SetDirectory(f.PathOf("a/b/c/d/e/f/g/h/deep"));
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTreeView* tree = d->DirectoryListBox;
    const auto shown = [&] {
        const QModelIndex deep = d->DirectoryModel->index(f.PathOf("a/b/c/d/e/f/g/h/deep"));
        const QRect row = tree->visualRect(deep);
        // In view from top to bottom (a deep folder may be indented past
        // the tree's right edge).
        return tree->currentIndex() == deep && row.height() > 0 && row.top() >= 0 &&
               row.bottom() < tree->viewport()->height();
    };
    QTRY_VERIFY(shown());
    // It is in view again once the listing has settled.
    QTest::qWait(200);
    QTRY_VERIFY(shown());
    d->hide();
}

void TestAddRemove::fileListAtTheRootShowsOnlyItsFiles_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("Course Files (*.crs)") << 0 << QStringList{"*.crs"};
    QTest::newRow("All Files (*.*)") << 1 << QStringList{"*"};
}

void TestAddRemove::fileListAtTheRootShowsOnlyItsFiles()
{
    QFETCH(int, filter);
    QFETCH(QStringList, patterns);
    ProgramFixture f;
    Start(f);
    d->FilterComboBox->setCurrentIndex(filter);
    QTRY_VERIFY(ListedFiles(d).contains("alpha.crs"));
    // The root volume from the drive choice: its own files through the mask,
    // none of the folders on the way to the directory browsed before.
    emit d->DriveComboBox->activated(0);
    QCOMPARE(d->Directory(), QString("/"));
    QStringList expected = QDir("/").entryList(patterns, QDir::Files | QDir::NoDotAndDotDot);
    expected.sort(Qt::CaseInsensitive);
    QTest::qWait(200);
    QTRY_COMPARE(ListedFiles(d), expected);
    const QString firstFolder = f.Dir().section('/', 1, 1);  // "tmp"
    QVERIFY(!ListedFiles(d).contains(firstFolder));
}

void TestAddRemove::clickingAFileAndAddInstallsIt()
{
    ProgramFixture f;
    Start(f);
    QTRY_COMPARE(ListedFiles(d).size(), 3);
    ClickFile(f.PathOf("library/alpha.crs"));
    QCOMPARE(d->FilenameEdit->text(), QString("alpha.crs"));
    QVERIFY(d->Add->isEnabled());
    QVERIFY(!d->Remove->isEnabled());
    QTest::mouseClick(d->Add, Qt::LeftButton);

    const QStringList first{kHeader, "First", f.PathOf("first.crs")};
    QCOMPARE(f.ReadFile("Setup.dat"), first + QStringList({"Alpha", f.PathOf("library/alpha.crs")}));
    QCOMPARE(d->GridRowCount(), 3);
    QCOMPARE(GridRow(d, 2), QStringList({"Alpha", "alpha.crs"}));

    // A double click installs at once; the upper-case extension counts.
    ClickFile(f.PathOf("library/BETA.CRS"), true);
    QCOMPARE(f.ReadFile("Setup.dat"),
             first + QStringList({"Alpha", f.PathOf("library/alpha.crs"), "Beta", f.PathOf("library/BETA.CRS")}));
    QCOMPARE(GridRow(d, 3), QStringList({"Beta", "BETA.CRS"}));
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(!Bytes(f.PathOf("Setup.dat")).contains("\n\n"));
    QVERIFY(Bytes(f.PathOf("Setup.dat")).endsWith("BETA.CRS\r\n"));
}

void TestAddRemove::typedName_data()
{
    // In paths and texts, %P is the program directory and %L the library.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("setupExtra");  // lines added to "Setup.dat" first
    QTest::addColumn<QString>("kind");            // "" when the file is installed
    QTest::addColumn<QString>("text");            // the message, or the new course name

    QTest::newRow("lower-case extension") << "%L"
                                          << "alpha.crs" << QStringList() << ""
                                          << "Alpha";
    QTest::newRow("upper-case extension") << "%L"
                                          << "BETA.CRS" << QStringList() << ""
                                          << "Beta";
    QTest::newRow("relative path") << "%P"
                                   << "library/../library/alpha.crs" << QStringList() << ""
                                   << "Alpha";
    QTest::newRow("absolute path") << "/"
                                   << "%L/alpha.crs" << QStringList() << ""
                                   << "Alpha";
    QTest::newRow("text file") << "%L"
                               << "notes.txt" << QStringList() << "error"
                               << "File \"%L/notes.txt is not a coursefile";
    QTest::newRow("no extension") << "%L"
                                  << "README" << QStringList() << "error"
                                  << "File \"%L/README is not a coursefile";
    QTest::newRow("extension in a directory name") << "%L"
                                                   << "folder.crs/README" << QStringList() << "error"
                                                   << "File \"%L/folder.crs/README is not a coursefile";
    QTest::newRow("empty name") << "%L"
                                << "" << QStringList() << "error"
                                << "File \"%L/ is not a coursefile";
    QTest::newRow("mask left in the field") << "%L"
                                            << "*.crs" << QStringList() << "error"
                                            << "File \"%L/*.crs\" Does not exist";
    QTest::newRow("missing file") << "%L"
                                  << "gone.crs" << QStringList() << "error"
                                  << "File \"%L/gone.crs\" Does not exist";
    QTest::newRow("directory named like a course") << "%L"
                                                   << "folder.crs" << QStringList() << "error"
                                                   << "File \"%L/folder.crs\" Does not exist";
    QTest::newRow("root directory takes no second separator") << "/"
                                                              << "kelvane-missing.crs" << QStringList() << "error"
                                                              << "File \"/kelvane-missing.crs\" Does not exist";
    QTest::newRow("already installed") << "%P"
                                       << "first.crs" << QStringList() << "info"
                                       << "File \"%P/first.crs\" is allready installed";
    QTest::newRow("installed in other letter case") << "%L"
                                                    << "alpha.crs" << QStringList({"Alpha", "%L/ALPHA.CRS"}) << "info"
                                                    << "File \"%L/alpha.crs\" is allready installed";
    QTest::newRow("path equal to a name line") << "%L"
                                               << "alpha.crs" << QStringList({"%L/alpha.crs", "%P/other.crs"}) << "info"
                                               << "File \"%L/alpha.crs\" is allready installed";
    QTest::newRow("empty course file") << "%L"
                                       << "empty.crs" << QStringList() << "error"
                                       << "File \"%L/empty.crs\" is empty and is not a coursefile";
}

void TestAddRemove::typedName()
{
    QFETCH(QString, dir);
    QFETCH(QString, typed);
    QFETCH(QStringList, setupExtra);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    ProgramFixture f;
    Start(f);
    const auto expand = [&](QString s) { return s.replace("%P", f.Dir()).replace("%L", f.PathOf("library")); };
    QStringList setup{kHeader, "First", f.PathOf("first.crs")};
    for (const QString& line : setupExtra)
        setup << expand(line);
    f.WriteFile("Setup.dat", setup);
    d->FillInstalledGrid();
    const int rows = d->GridRowCount();
    const QByteArray before = Bytes(f.PathOf("Setup.dat"));

    d->SetDirectory(expand(dir));
    d->FilenameEdit->setText(expand(typed));
    QTest::mouseClick(d->FilenameEdit, Qt::LeftButton);
    QVERIFY(d->Add->isEnabled());
    QTest::mouseClick(d->Add, Qt::LeftButton);

    if (kind.isEmpty()) {
        QVERIFY(f.messages.messages.isEmpty());
        const QString installed = QDir::cleanPath(QDir(expand(dir)).absoluteFilePath(expand(typed)));
        QCOMPARE(f.ReadFile("Setup.dat"), setup + QStringList({text, installed}));
        QCOMPARE(d->GridRowCount(), rows + 1);
        QCOMPARE(GridRow(d, rows), QStringList({text, installed.section('/', -1)}));
    } else {
        QCOMPARE(f.messages.messages, QList<Message>({{kind, expand(text)}}));
        QCOMPARE(Bytes(f.PathOf("Setup.dat")), before);
        QCOMPARE(d->GridRowCount(), rows);
    }
}

void TestAddRemove::removeButtonRemovesSelectedCourse()
{
    ProgramFixture f;
    Start(f, {{"first.crs", SmallCourseLines("First")}, {"second.crs", SmallCourseLines("Second")}});
    QCOMPARE(d->GridRowCount(), 3);
    QTest::mouseClick(d->InstalledFilesGrid->viewport(), Qt::LeftButton, {}, CellCentre(2));
    QVERIFY(!d->Add->isEnabled());
    QVERIFY(d->Remove->isEnabled());
    QTest::mouseClick(d->Remove, Qt::LeftButton);
    QCOMPARE(f.ReadFile("Setup.dat"), QStringList({kHeader, "First", f.PathOf("first.crs")}));
    QCOMPARE(d->GridRowCount(), 2);
    QCOMPARE(GridRow(d, 1), QStringList({"First", "first.crs"}));

    // The only course: the grid keeps its title row and one empty row.
    QTest::mouseClick(d->InstalledFilesGrid->viewport(), Qt::LeftButton, {}, CellCentre(1));
    QTest::mouseClick(d->Remove, Qt::LeftButton);
    QCOMPARE(f.ReadFile("Setup.dat"), QStringList({kHeader}));
    QCOMPARE(d->GridRowCount(), 2);
    QCOMPARE(GridRow(d, 0), QStringList({"Coursename", "Filename"}));
    QCOMPARE(GridRow(d, 1), QStringList({"", ""}));

    // Nothing left to remove.
    const QByteArray before = Bytes(f.PathOf("Setup.dat"));
    QTest::mouseClick(d->Remove, Qt::LeftButton);
    QCOMPARE(Bytes(f.PathOf("Setup.dat")), before);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestAddRemove::doubleClickRemovesCourseUnderMouse_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("first data row") << "row 1" << QStringList({"Second"});
    QTest::newRow("last data row") << "row 2" << QStringList({"First"});
    QTest::newRow("title row") << "title" << QStringList({"First", "Second"});
    QTest::newRow("below the last row") << "below" << QStringList({"First", "Second"});
    QTest::newRow("right of the last column") << "right" << QStringList({"First", "Second"});
}

void TestAddRemove::doubleClickRemovesCourseUnderMouse()
{
    QFETCH(QString, where);
    QFETCH(QStringList, remaining);
    ProgramFixture f;
    Start(f, {{"first.crs", SmallCourseLines("First")}, {"second.crs", SmallCourseLines("Second")}});
    QTableWidget* grid = d->InstalledFilesGrid;
    QWidget* area = grid->viewport();
    QPoint at;
    if (where == "row 1")
        at = CellCentre(1);
    else if (where == "row 2")
        at = CellCentre(2);
    else if (where == "below")
        at = CellCentre(2) + QPoint(0, 2 * grid->rowHeight(1));
    else if (where == "right")
        at = QPoint(grid->columnViewportPosition(1) + grid->columnWidth(1) + 5, CellCentre(1).y());
    else {
        area = grid->horizontalHeader()->viewport();
        at = QPoint(20, grid->horizontalHeader()->height() / 2);
    }
    QVERIFY(area->rect().contains(at));

    MoveOver(area, at);
    const QPoint inGrid = area->mapTo(grid, at);
    QCOMPARE(state::State().GridMouseX, inGrid.x());
    QCOMPARE(state::State().GridMouseY, inGrid.y());
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);

    QStringList names;
    for (int row = 1; row < d->GridRowCount(); ++row)
        names << d->GridCell(0, row);
    QCOMPARE(names, remaining);
    QCOMPARE(f.ReadFile("Setup.dat").size(), 1 + 2 * remaining.size());
    QVERIFY(f.messages.messages.isEmpty());
}

void TestAddRemove::sameNameRemovesFirstInstalled()
{
    ProgramFixture f;
    Start(f, {{"a.crs", SmallCourseLines("Same")}, {"b.crs", SmallCourseLines("SAME")}});
    d->RemoveCourse(2);
    QCOMPARE(f.ReadFile("Setup.dat"), QStringList({kHeader, "SAME", f.PathOf("b.crs")}));
    QCOMPARE(GridRow(d, 1), QStringList({"SAME", "b.crs"}));
}

void TestAddRemove::emptyList_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::newRow("header only") << QStringList({kHeader});
    QTest::newRow("name without path") << QStringList({kHeader, "Dangling"});
}

void TestAddRemove::emptyList()
{
    QFETCH(QStringList, setup);
    ProgramFixture f;
    Start(f);
    f.WriteFile("Setup.dat", setup);
    d->FillInstalledGrid();
    QCOMPARE(d->GridRowCount(), 2);
    QCOMPARE(GridRow(d, 0), QStringList({"Coursename", "Filename"}));
    QCOMPARE(GridRow(d, 1), QStringList({"", ""}));

    const QByteArray before = Bytes(f.PathOf("Setup.dat"));
    d->RemoveCourse(1);
    MoveOver(d->InstalledFilesGrid->viewport(), CellCentre(1));
    d->InstalledFilesGridDblClick();
    QCOMPARE(Bytes(f.PathOf("Setup.dat")), before);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestAddRemove::closingEmptiesCourseInputs_data()
{
    QTest::addColumn<bool>("removeAll");
    QTest::newRow("a course added") << false;
    QTest::newRow("every course removed") << true;
}

void TestAddRemove::closingEmptiesCourseInputs()
{
    QFETCH(bool, removeAll);
    ProgramFixture f;
    Start(f);
    d->hide();
    ui::TMainForm* m = f.form;
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    m->CourseEdit->setCurrentIndex(0);
    m->ReferenceEdit->setCurrentIndex(0);
    m->LengthEdit->setCurrentIndex(1);
    m->SetGridRowCount(4);
    QVERIFY(m->ReferenceEdit->isEnabled());

    int resultRows = -1;
    QStringList titles;
    WhileOpen(d, [&] {
        resultRows = m->GridRowCount();
        titles = GridRow(d, 0);
        if (removeAll) {
            d->RemoveCourse(1);
        } else {
            d->SetDirectory(f.PathOf("library"));
            d->FilenameEdit->setText("alpha.crs");
            d->AddClick();
        }
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    // The course text emptied without its check still repaints the diagram:
    // a paint of the frame sees the empty text.
    struct PaintCounter : QObject {
        ui::TMainForm* form = nullptr;
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && form->CourseEdit->currentText().isEmpty() &&
                static_cast<QPaintEvent*>(event)->region().contains(form->Layout->geometry().adjusted(1, 1, -1, -1)))
                ++count;
            return false;
        }
    } paints;
    paints.form = m;
    m->Surface()->installEventFilter(&paints);
    m->AddRemove->trigger();
    QTRY_VERIFY(paints.count > 0);
    m->Surface()->removeEventFilter(&paints);

    QCOMPARE(resultRows, 2);
    QCOMPARE(titles, QStringList({"Coursename", "Filename"}));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(m->CourseEdit->currentText(), QString());
    QCOMPARE(m->ReferenceEdit->currentText(), QString());
    QCOMPARE(m->LengthEdit->currentText(), QString());
    QCOMPARE(m->ReferenceEdit->count(), 0);
    QCOMPARE(m->LengthEdit->count(), 0);
    if (removeAll) {
        QCOMPARE(m->CourseEdit->count(), 0);
        QVERIFY(state::State().CoursePaths.isEmpty());
        QVERIFY(!m->ReferenceEdit->isEnabled());
        QVERIFY(!m->LengthEdit->isEnabled());
    } else {
        QCOMPARE(ui::ComboItems(m->CourseEdit), QStringList({"First", "Alpha"}));
        QCOMPARE(state::State().CoursePaths, QStringList({f.PathOf("first.crs"), f.PathOf("library/alpha.crs")}));
    }
}

void TestAddRemove::absolutePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("bare name") << "/home/race"
                               << "a.crs"
                               << "/home/race/a.crs";
    QTest::newRow("root directory") << "/"
                                    << "a.crs"
                                    << "/a.crs";
    QTest::newRow("relative path") << "/home/race"
                                   << "../courses/a.crs"
                                   << "/home/courses/a.crs";
    QTest::newRow("absolute path") << "/home/race"
                                   << "/srv/a.crs"
                                   << "/srv/a.crs";
    QTest::newRow("empty name") << "/home/race"
                                << ""
                                << "/home/race/";
}

void TestAddRemove::absolutePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(ui::AbsolutePathIn(dir, name), path);
}

QTEST_MAIN(TestAddRemove)
#include "tst_addremove.moc"
