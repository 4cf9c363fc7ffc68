// TMainForm, the program's working window.
//
// Which part does what:
//   this window   layout, colours, messages, and the wiring of every event
//   calc/         input checks (inputcheck.h), the calculation, the undo record
//   course/       course files, length choices, "Setup.dat"
//   diagram/      the course drawing, through a QPainter canvas at each paint
// The window builds the whole menu bar (BuildMenu) and hands each feature its
// menu: the File menu (filemenu.h), the Navigation menu's GPS items
// (gpsnavigation.h) and bearings window item (bearingsform.h), the set-up
// files (setupfiles.h) and the race log (racelogform.h).
// The window owns the result on screen (calc/shownresult.h): Shown() is the
// value, ShownResultChanged announces every new one (Calculate, Undo, each
// clearing of the grid). The features that follow the result read it there
// and keep no flag or copy of their own.
// Controls and handlers carry the program's fixed names; tests drive the
// public controls as a user would.
#pragma once

#include "calc/calculation.h"
#include "calc/grid.h"
#include "calc/shownresult.h"
#include "course/course.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;

namespace ui {

class DiagramSurface;
class TAboutForm;
class TAddRemoveForm;
class TOptionsForm;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Controls.
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Layout = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Lengthlabel = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* CourseLabel = nullptr;
    QLineEdit* WindEdit = nullptr;
    QComboBox* CourseEdit = nullptr;
    QComboBox* ReferenceEdit = nullptr;
    QComboBox* LengthEdit = nullptr;
    QLineEdit* LattitudeEdit = nullptr;
    QLineEdit* LongtitudeEdit = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* Undo = nullptr;
    QPushButton* Calculate = nullptr;
    QAction* Showoptions = nullptr;
    QAction* AddRemove = nullptr;
    QAction* ViewHelp = nullptr;
    QAction* ViewReadme = nullptr;
    QAction* ViewAbout = nullptr;

    // The surface the diagram is drawn on (the window's client area).
    QWidget* Surface() const;

    // The dialogs, each made at its first opening and reused afterwards, so
    // that it keeps its controls from one opening to the next.
    TOptionsForm* OptionsForm();
    TAboutForm* AboutForm();
    TAddRemoveForm* AddRemoveForm();

    // Menu commands (mainmenu.cpp).
    void ShowoptionsClick();
    void AddRemoveClick();
    void ViewHelpClick();
    void ViewReadmeClick();
    void ViewAboutClick();

    // Window events.
    void FormActivate();
    void FormPaint(QPainter& painter);

    // Change checks and leave checks.
    void WindEditChange();
    void WindEditExit();
    void CourseEditChange();
    void ReferenceEditChange();
    void LengthEditChange();
    void LengthEditExit();
    void LattitudeEditChange();
    void LattitudeEditExit();
    void LongtitudeEditChange();
    void LongtitudeEditExit();
    void CalculateClick();
    void UndoClick();

    // Operations on the window.
    void ClearResultGrid();
    void ReadSetupFile();
    bool LoadCourseFile(const QString& path);
    void FillReferenceChoices();
    void FillLengthChoices(int unit);
    // Redraws the diagram (at the next paint; the course title shows at once).
    void DrawCourseDiagram();
    void ClearCourseDiagram();
    bool InputsReady() const;
    void RunCalculation();
    // Records the inputs and the grid as just written into the window.
    void TakeUndoSnapshot(const calc::GridModel& grid);

    // The grid as a plain model, and back.
    calc::GridModel GridContents() const;
    // Row 0, the title row, is written only when `titles` is true.
    void SetGridContents(const calc::GridModel& grid, bool titles = true);
    int GridRowCount() const;
    void SetGridRowCount(int rows);
    QString GridCell(int column, int row) const;
    void SetGridCell(int column, int row, const QString& text);

    // The result on screen; not shown (origin None) at start and after each
    // clearing of the grid.
    const calc::ShownResult& Shown() const { return shown_; }
    // The position fields were just filled from the GPS source described by
    // `source`; the next result records it until the user changes either
    // field.
    void SetReferenceFromGps(const QString& source);

    // The course file loaded last, as "Setup.dat" names it; empty while none is.
    const QString& LoadedCoursePath() const { return coursePath_; }
    // Sets both options as the options dialog does (the length choices and
    // the position texts follow).
    void ApplyOptions(int positionFormat, int distanceUnit);
    // Shows `data` as the chosen course without reading a file, for a course
    // kept in a set-up or the race log whose file is gone or changed: the
    // Course field shows `name`, the reference and length choices are the
    // course's, and Calculate works from these lines. `path` is what the
    // result records as its course file.
    void UseStoredCourse(const QString& name, const QString& path, const course::CourseData& data);

    // The bold window face used by every control and the diagram.
    static QFont WindowFont(int pixelSize = 15);

signals:
    // A new result on screen, after Calculate, Undo or a clearing of the
    // grid; `shown` is Shown().
    void ShownResultChanged(const calc::ShownResult& shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    // The menu bar: File, Options, Navigation, Help, in this order; the
    // features are handed their menus.
    void BuildMenu();
    void WireEvents();
    void PositionEditChange(QLineEdit* edit, bool longitude);
    void PositionEditExit(QLineEdit* edit, bool longitude);
    // The expected form of a position in the current format, shown in the
    // empty position fields.
    void ShowPositionPlaceholders();
    // The result as the window now shows it: inputs, course, options, the
    // grid (`grid`, as just written into it) and its positions read back.
    // The calculation's own facts (time, replaced result, positions behind
    // the grid) are the caller's to add.
    calc::ShownResult ResultOnScreen(calc::ShownResult::Origin origin, const calc::GridModel& grid) const;
    void PublishShown(calc::ShownResult shown);

    DiagramSurface* surface_ = nullptr;
    TOptionsForm* optionsForm_ = nullptr;
    TAboutForm* aboutForm_ = nullptr;
    TAddRemoveForm* addRemoveForm_ = nullptr;
    bool activating_ = false;
    bool firstShown_ = false;

    calc::ShownResult shown_;
    // The result of the last calculation, kept with the undo snapshot: what
    // Undo brings back, with its time.
    QSharedPointer<const calc::ShownResult> undoResult_;
    // The course file loaded last (a CoursePaths line); empty while none is.
    QString coursePath_;
    // The GPS source that filled both position fields last; empty once the
    // user changed one of them.
    QString referenceFromGps_;
    bool rewritingPositions_ = false;  // the options rewrite the fields: the source stays
};

}  // namespace ui
