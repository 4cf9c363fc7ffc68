// The "Bearings and distances" window: a non-modal window beside the main
// window with three tables of the shown result (from the reference buoy,
// the legs, the moves from the earlier result), the flat-earth difference
// and the magnetic variation field. The measuring is geodesy/bearings.h's;
// this window owns the texts on screen, the field's colours and messages.
#pragma once

#include "geodesy/bearings.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;

namespace ui {

class TMainForm;
class TextTableModel;

class TBearingsForm : public QWidget {
    Q_OBJECT

public:
    explicit TBearingsForm(QWidget* parent = nullptr);
    ~TBearingsForm() override;

    // Controls.
    QLabel* VariationLabel = nullptr;
    QLineEdit* VariationEdit = nullptr;
    QTabWidget* Tables = nullptr;  // tab 0 from the reference buoy, 1 legs, 2 moves
    QTableView* FromReferenceGrid = nullptr;
    QTableView* LegsGrid = nullptr;
    QTableView* MovesGrid = nullptr;
    QLabel* DifferenceLabel = nullptr;

    // The measurements of the shown result; nothing empties the tables.
    void ShowBearings(const std::optional<geodesy::Bearings>& bearings);

    // The variation field's checks, as the main window checks its fields.
    void VariationEditChange();
    void VariationEditExit();
    // The variation in use: nothing while the field is empty or not valid.
    std::optional<double> Variation() const;

    // The table on the tab in front, tab-separated with its header line.
    QString ShownTableText() const;
    // Ctrl+C: that text to the clipboard.
    void CopyShownTable();

signals:
    // The variation in use (Variation()) is another one.
    void VariationChanged(std::optional<double> eastDeg);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    std::optional<geodesy::Bearings> bearings_;
    TextTableModel* models_[3] = {};
    int unit_ = 0;  // the distance unit the tables were written in
    bool unitCheckDue_ = false;
    std::optional<double> variation_;  // the variation last told by VariationChanged
    QMetaObject::Connection focusWatch_;
};

// Adds "&Bearings and distances..." to `menu` (the main window's
// "&Navigation" menu) and follows the main window's shown result from now
// on, so that the window shows it whenever it is opened. Returns the menu
// item.
QAction* AttachBearingsWindow(TMainForm* main, QMenu* menu);

// The window of `main`, once the menu item has opened it; else null.
TBearingsForm* BearingsWindow(const TMainForm* main);

// Calls `changed` with the variation in use each time it changes in the
// window of `main`, opened now or later, for as long as `context` lives.
void FollowVariation(TMainForm* main, QObject* context, std::function<void(std::optional<double>)> changed);

}  // namespace ui
