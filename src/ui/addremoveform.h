// TAddRemoveForm: installs course files into "Setup.dat" and removes them.
//
// The user browses for a course file (drive choice -> directory tree -> file
// list filtered by the file-type choice) and adds it, or picks an installed
// course in the grid and removes it. Every change is written to "Setup.dat"
// at once. Paths are absolute with "/" separators.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTableWidget;
class QTreeView;

namespace ui {

class TAddRemoveForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddRemoveForm(QWidget* parent = nullptr);

    // Controls.
    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QTreeView* DirectoryListBox = nullptr;
    QComboBox* DriveComboBox = nullptr;
    QListView* FileListBox = nullptr;
    QLineEdit* FilenameEdit = nullptr;
    QComboBox* FilterComboBox = nullptr;
    QTableWidget* InstalledFilesGrid = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Remove = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The models behind the directory tree and the file list, made at the
    // first browsing (OpenFileSystem).
    QFileSystemModel* DirectoryModel = nullptr;
    QFileSystemModel* FileModel = nullptr;

    // The browsed directory: absolute, "/" separators, no trailing separator
    // except for the root "/". Setting it moves the tree, the drive choice
    // and the file list along.
    QString Directory() const { return directory_; }
    void SetDirectory(const QString& dir);
    // The mask of the file list ("*.crs" or "*.*"), set by the file-type choice.
    QString FileMask() const { return mask_; }

    // Handlers.
    void FormActivate();
    void FileListBoxClick();
    void FilenameEditClick();
    void InstalledFilesGridClick();
    void AddClick();
    void RemoveClick();
    void InstalledFilesGridDblClick();
    void InstalledFilesGridMouseMove(int x, int y);

    // Operations.
    void FillInstalledGrid();
    void RemoveCourse(int row);

    // The grid with its title row as row 0 (the horizontal header).
    int GridRowCount() const;
    QString GridCell(int column, int row) const;
    // The row under a point in grid pixels; -1 for a point outside the cells.
    int GridRowAt(int x, int y) const;
    // The row of the grid's selected cell (the first data row when none is).
    int SelectedGridRow() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void WireEvents();
    void OpenFileSystem();
    void NewFileModel();
    void SetFileMask(const QString& mask);
    void SetGridRowCount(int rows);
    void SetGridCell(int column, int row, const QString& text);

    QString directory_;
    QString mask_;
    bool following_ = false;  // the tree is being moved to the browsed directory
    bool revealing_ = false;  // the tree keeps the browsed directory in view
};

// `name` resolved against the directory `dir`: a bare name is joined with one
// "/", and a directory that already ends in its separator (the root) is
// followed by the name directly.
QString AbsolutePathIn(const QString& dir, const QString& name);

// The mounted volumes' root paths for the drive choice: "/" first, then
// removable media, then every other mount.
QStringList MountedDrives();

}  // namespace ui
