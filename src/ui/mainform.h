// TMainForm, the program's working window.
//
// Which part does what:
//   this window   layout, colours, messages, and the wiring of every event
//   calc/         input checks (inputcheck.h), the calculation, the undo record
//   course/       course files, length choices, "Setup.dat"
//   diagram/      the course drawing, through a QPainter canvas at each paint
// Controls and handlers carry the program's fixed names; tests drive the
// public controls as a user would.
#pragma once

#include "calc/calculation.h"
#include "calc/grid.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>

class QAction;
class QComboBox;
class QLineEdit;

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

    // The bold window face used by every control and the diagram.
    static QFont WindowFont(int pixelSize = 15);

signals:
    // A result was written into the grid (by Calculate or Undo).
    void ResultShown();
    // The grid went back to its empty row.
    void ResultCleared();
    // Calculate wrote `grid` from `input`, just before ResultShown; `replaced`
    // is the undo record it replaced, the result Undo would have brought
    // back (empty when Undo was disabled); `positions` what the calculation
    // handed out beside the grid.
    void ResultCalculated(const calc::CalcInput& input, const calc::GridModel& grid, const QStringList& replaced,
                          const calc::BuoyPositions& positions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildMenu();
    void WireEvents();
    void PositionEditChange(QLineEdit* edit, bool longitude);
    void PositionEditExit(QLineEdit* edit, bool longitude);
    // The expected form of a position in the current format, shown in the
    // empty position fields.
    void ShowPositionPlaceholders();

    DiagramSurface* surface_ = nullptr;
    TOptionsForm* optionsForm_ = nullptr;
    TAboutForm* aboutForm_ = nullptr;
    TAddRemoveForm* addRemoveForm_ = nullptr;
    bool activating_ = false;
    bool firstShown_ = false;
};

}  // namespace ui
