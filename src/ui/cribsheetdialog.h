// The crib sheet dialog: wind From, To and Step, a preview of the table (a
// row per wind, a latitude and a longitude column per buoy) and saving it as
// PDF or CSV. It works on a copy of the course and the inputs it was given
// and changes nothing in the main window.
#pragma once

#include "calc/calculation.h"
#include "course/course.h"
#include "export/cribsheet.h"
#include "export/sheetinfo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {

class TCribSheetForm : public QDialog {
    Q_OBJECT

public:
    // `input` holds every input but the wind; its course pointer is replaced
    // by the dialog's own copy of `course`.
    TCribSheetForm(const course::CourseData& course, const calc::CalcInput& input, const exports::SheetInfo& info,
                   QWidget* parent = nullptr);

    QLineEdit* FromEdit = nullptr;
    QLineEdit* ToEdit = nullptr;
    QLineEdit* StepEdit = nullptr;
    QLabel* MessageLabel = nullptr;
    QTableWidget* Preview = nullptr;
    QPushButton* SavePdfButton = nullptr;
    QPushButton* SaveCsvButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The sheet of the range now shown (empty when the range is refused).
    const exports::CribSheet& Sheet() const { return sheet_; }

    // Recalculates and shows the preview for the three texts.
    void RangeChange();
    // Ask for a file, then write it.
    void SavePdfClick();
    void SaveCsvClick();
    // Write the shown sheet; throw plat::FileError naming the file.
    void SavePdfTo(const QString& path) const;
    void SaveCsvTo(const QString& path) const;

private:
    QString AskFile(const QString& title, const QString& filter, const QString& suffix);

    course::CourseData course_;
    calc::CalcInput input_;
    exports::SheetInfo info_;
    exports::WindRange range_;
    exports::CribSheet sheet_;
};

}  // namespace ui
