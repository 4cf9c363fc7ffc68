// The crib sheet dialog: wind From, To and Step, a preview of the table (a
// row per wind, a latitude and a longitude column per buoy) and saving it as
// PDF or CSV. It works on a copy of the course and the inputs it was given
// and changes nothing in the main window.
//
// The preview calculates only the rows the table asks for (those on the
// screen, and the column widths' sample) and keeps the last of them, so a
// course of many buoys neither freezes the dialog nor fills the memory; the
// files are written a row at a time.
#pragma once

#include "calc/calculation.h"
#include "course/course.h"
#include "export/cribsheet.h"
#include "export/sheetinfo.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QPair>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ui {

// The crib sheet as a table: a row per wind, the wind and then a latitude
// and a longitude column per buoy. Rows are calculated when asked for.
class CribSheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetSheet(const exports::CribSheet& sheet);
    const exports::CribSheet& Sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The row's texts, from the kept rows or calculated now; nothing when
    // its calculation fails.
    const exports::CribRow* Row(int row) const;

    exports::CribSheet sheet_;
    mutable QList<QPair<int, exports::CribRow>> kept_;  // the rows last asked for, the newest last
};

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
    QTableView* Preview = nullptr;
    CribSheetModel* PreviewModel = nullptr;
    QPushButton* SavePdfButton = nullptr;
    QPushButton* SaveCsvButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The sheet of the range now shown (empty when the range is refused).
    const exports::CribSheet& Sheet() const { return PreviewModel->Sheet(); }

    // Recalculates and shows the preview for the three texts.
    void RangeChange();
    // Ask for a file, then write it.
    void SavePdfClick();
    void SaveCsvClick();
    // Write the shown sheet; throw plat::FileError naming the file.
    void SavePdfTo(const QString& path) const;
    void SaveCsvTo(const QString& path) const;

private:
    void SizeColumns();

    course::CourseData course_;
    calc::CalcInput input_;
    exports::SheetInfo info_;
    exports::WindRange range_;
};

}  // namespace ui
