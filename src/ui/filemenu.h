// The items of the main window's "&File" menu: export of the shown
// positions (GPX, CSV), print, PDF, the crib sheet and Exit; and Ctrl+C in
// the grid, which copies the grid with its header as tab-separated text.
//
// Export, Print and PDF are enabled while a result is shown (the window's
// Shown() and ShownResultChanged); the crib sheet while the inputs
// other than the wind are valid. Files are written whole through the
// platform layer's atomic save: a failure shows an error box naming the file
// and the reason, and the earlier file stays as it was.
#pragma once

#include "calc/calculation.h"
#include "calc/shownresult.h"
#include "export/sheetinfo.h"

#include <QObject>
#include <optional>

class QAction;
class QMenu;

namespace ui {

class TMainForm;

class FileMenu : public QObject {
    Q_OBJECT

public:
    // Fills `menu`, the window's "&File" menu.
    FileMenu(TMainForm* form, QMenu* menu);

    QMenu* Menu = nullptr;
    QAction* ExportPositions = nullptr;
    QAction* Print = nullptr;
    QAction* SavePdf = nullptr;
    QAction* CribSheet = nullptr;
    QAction* ExitSeparator = nullptr;  // the separator before Exit
    QAction* Exit = nullptr;

    // The menu commands; each asks for a file (or printer) first.
    void ExportPositionsClick();
    void PrintClick();
    void SavePdfClick();
    void CribSheetClick();

    // The writing behind the commands, once the file is chosen. `csv` picks
    // CSV over GPX. Throw plat::Error with the file named in the text.
    void ExportTo(const QString& path, bool csv) const;
    void SavePdfTo(const QString& path) const;
    // Ctrl+C in the grid: the grid with its header as tab-separated text.
    void CopyGrid() const;

    // The facts of the shown result for a file's header or metadata.
    exports::SheetInfo Info() const;
    // The inputs other than the wind as Calculate would take them; none when
    // one of them is empty or not valid.
    std::optional<calc::CalcInput> InputsWithoutWind();

    // The File menu of a main window (handed its menu by the window's BuildMenu).
    static FileMenu* Of(const TMainForm* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCribSheet();
    void ShownResultChanged(const calc::ShownResult& shown);

    TMainForm* form_;
    // The grid, compared with the filtered object: the filter still sees
    // events while the window's controls are being destroyed, when the
    // window's own members must no longer be read.
    QObject* grid_ = nullptr;
};

}  // namespace ui
