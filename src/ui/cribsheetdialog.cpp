/*
 * Shows a table of buoy positions for a range of winds and saves it as PDF or CSV. Each edit of
 * the three range fields runs RangeChange, which reads the range, makes a sheet and hands it to
 * the preview model, or shows the error and disables saving. The model asks the sheet for a row's
 * positions only when the view needs them, and keeps recent rows so that painting and column
 * sizing do not calculate them again. The dialog works on its own copies of the course and the
 * input.
 */
#include "ui/cribsheetdialog.h"

#include "export/sheet.h"
#include "platform/errors.h"
#include "ui/exportfile.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Rows kept by the preview: at least a screenful, more when they are short.
int RowsKept(int textsPerRow)
{
    // The limit is on texts rather than rows: 20 texts a row keeps 10000 rows, while 10000 texts a
    // row would give 20 and is raised to 64. The inner max avoids dividing by zero for a row
    // without texts.
    return std::max(64, 200000 / std::max(1, textsPerRow));
}

// Up to this many positions the columns are sized to every text, as a
// table of texts would be; beyond it all take the widths of the first buoy's.
constexpr qint64 kFittedPositions = 20000;

}  // namespace

// The kept rows are found by row number alone, so they must go together with the sheet they came
// from.
void CribSheetModel::SetSheet(const exports::CribSheet& sheet)
{
    beginResetModel();
    sheet_ = sheet;
    kept_.clear();
    endResetModel();
}

int CribSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sheet_.RowCount();
}

int CribSheetModel::columnCount(const QModelIndex& parent) const
{
    // One wind column and two for each buoy: 6 buoys make 13 columns. A sheet without rows has no
    // columns either, so no headings stand over an empty preview.
    return parent.isValid() || sheet_.RowCount() == 0 ? 0 : static_cast<int>(1 + 2 * sheet_.BuoyNames().size());
}

// Gives the texts of a row from the kept ones or calculates and keeps them. The pointer leads into
// kept_ and is good only until the next call, which may add or remove an entry.
const exports::CribRow* CribSheetModel::Row(int row) const
{
    // Searched from the newest entry back, because a view asks for many cells of the same row in
    // succession.
    for (qsizetype i = kept_.size() - 1; i >= 0; --i)
        if (kept_[i].first == row)
            return &kept_[i].second;
    exports::CribRow texts;
    try {
        texts = sheet_.Row(row);
    } catch (const plat::Error&) {
        // A row that cannot be calculated shows blank position cells. It is not kept, so the next
        // request tries again.
        return nullptr;
    }
    // The oldest entry makes room for the new one, whatever its row number.
    if (kept_.size() >= RowsKept(texts.TextCount()))
        kept_.removeFirst();
    kept_.append({row, texts});
    return &kept_.constLast().second;
}

QVariant CribSheetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= sheet_.RowCount())
        return {};
    // The wind comes straight from the sheet's list, so this column costs no calculation and is
    // filled even where the positions fail.
    if (index.column() == 0)
        return QString::number(sheet_.Winds()[index.row()]);
    const exports::CribRow* row = Row(index.row());
    // Column 0 is the wind, so column c shows text c - 1 and the last usable column equals
    // TextCount().
    if (!row || index.column() > row->TextCount())
        return {};
    return row->Text(index.column() - 1);
}

QVariant CribSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Wind");
    // Columns 1 and 2 belong to buoy 0, columns 3 and 4 to buoy 1. Column 3, for example, gives (3
    // - 1) / 2 = 1 and, being odd, the first heading of the pair.
    const QString& name = sheet_.BuoyNames().value((section - 1) / 2);
    return name + (section % 2 == 1 ? QStringLiteral("\nLattitude") : QStringLiteral("\nLongtitude"));
}

TCribSheetForm::TCribSheetForm(const course::CourseData& course, const calc::CalcInput& input,
                               const exports::SheetInfo& info, QWidget* parent)
    : QDialog(parent), course_(course), input_(input), info_(info)
{
    setObjectName(QStringLiteral("CribSheetForm"));
    setWindowTitle(QStringLiteral("Crib sheet"));
    UseToolWindowLook(this);
    // The copied input still points to the caller's course; from here on it uses the dialog's
    // copy, which lives as long as the dialog.
    input_.course = &course_;

    FromEdit = new QLineEdit(QStringLiteral("0"), this);
    ToEdit = new QLineEdit(QStringLiteral("355"), this);
    StepEdit = new QLineEdit(QStringLiteral("5"), this);
    for (QLineEdit* edit : {FromEdit, ToEdit, StepEdit}) {
        edit->setMaxLength(4);
        edit->setMaximumWidth(60);
    }
    FromEdit->setAccessibleName(QStringLiteral("Wind from"));
    ToEdit->setAccessibleName(QStringLiteral("Wind to"));
    StepEdit->setAccessibleName(QStringLiteral("Step"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Wind &from:"), FromEdit);
    fields->addRow(QStringLiteral("Wind &to:"), ToEdit);
    fields->addRow(QStringLiteral("S&tep:"), StepEdit);

    MessageLabel = new QLabel(this);
    MessageLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    MessageLabel->setWordWrap(true);

    Preview = new QTableView(this);
    PreviewModel = new CribSheetModel(Preview);
    Preview->setModel(PreviewModel);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->verticalHeader()->hide();
    Preview->setMinimumSize(600, 300);
    Preview->setAccessibleName(QStringLiteral("Crib sheet preview"));

    SavePdfButton = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    SaveCsvButton = new QPushButton(QStringLiteral("Save as &CSV..."), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SavePdfButton);
    buttons->addWidget(SaveCsvButton);
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(MessageLabel);
    layout->addWidget(Preview, 1);
    layout->addLayout(buttons);

    // Connected after the starting texts are set, so these do not trigger the handler; the call
    // below does the first run once, with all controls in place.
    for (QLineEdit* edit : {FromEdit, ToEdit, StepEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { RangeChange(); }); });
    connect(SavePdfButton, &QPushButton::clicked, this, [this] { Guarded([this] { SavePdfClick(); }); });
    connect(SaveCsvButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveCsvClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    RangeChange();

    // Wide enough for every column of the course shown, within the screen.
    const QMargins margins = layout->contentsMargins();
    // The first RangeChange has filled and sized the columns by now, so the header's length is the
    // real width of the table.
    const int tableWidth = Preview->horizontalHeader()->length() + 2 * Preview->frameWidth() +
                           Preview->verticalScrollBar()->sizeHint().width();
    int width = std::max(sizeHint().width(), tableWidth + margins.left() + margins.right());
    // The new dialog is not on screen yet, so the parent's screen is preferred as the limit.
    if (const QScreen* shown = parent ? parent->screen() : screen())
        width = std::min(width, shown->availableGeometry().width());
    resize(width, sizeHint().height());
}

// Reads the range and rebuilds the preview at every edit. A bad range and a refused sheet end the
// same way: a message, both save buttons off and an empty preview.
void TCribSheetForm::RangeChange()
{
    range_ = exports::ParseWindRange(FromEdit->text(), ToEdit->text(), StepEdit->text());
    QString message = range_.error;
    exports::CribSheet sheet;
    if (range_.ok()) {
        try {
            sheet = exports::MakeCribSheet(input_, range_.winds);  // refuses a sheet too large before any work
        } catch (const plat::Error& e) {
            message = e.text();
            sheet = {};
        }
    }
    MessageLabel->setText(message);
    SavePdfButton->setEnabled(message.isEmpty());
    SaveCsvButton->setEnabled(message.isEmpty());

    // Painting is held back until the columns are sized, so the new sheet does not appear for a
    // moment in the old widths.
    Preview->setUpdatesEnabled(false);
    PreviewModel->SetSheet(sheet);
    SizeColumns();
    Preview->setUpdatesEnabled(true);
}

void TCribSheetForm::SizeColumns()
{
    const exports::CribSheet& sheet = PreviewModel->Sheet();
    // The cast makes the product 64-bit. With 10 buoys, 360 winds give 3600 positions and every
    // text is measured; 3000 winds give 30000 and the shortcut below is taken.
    const qint64 positions = static_cast<qint64>(sheet.BuoyNames().size()) * sheet.RowCount();
    if (positions <= kFittedPositions) {
        Preview->resizeColumnsToContents();
        return;
    }
    // The position texts of one kind are all about as wide: the first
    // buoy's columns, sized to the first rows (fewer than are kept, so
    // that none is calculated twice), give every width.
    QHeaderView* header = Preview->horizontalHeader();
    // The precision is how many rows the header looks at when sizing to contents; the earlier
    // value is put back after the three columns are measured.
    const int precision = header->resizeContentsPrecision();
    header->setResizeContentsPrecision(4);
    for (const int column : {0, 1, 2})
        Preview->resizeColumnToContents(column);
    header->setResizeContentsPrecision(precision);
    // The wider of the two kinds of position decides, so both columns of a buoy are equally wide.
    header->setDefaultSectionSize(std::max(Preview->columnWidth(1), Preview->columnWidth(2)));
    for (const int column : {1, 2})
        Preview->setColumnWidth(column, header->defaultSectionSize());
}

void TCribSheetForm::SavePdfClick()
{
    if (!range_.ok())
        return;
    const QString path =
        AskSaveFile(this, QStringLiteral("CribSheetFileDialog"), QStringLiteral("Save crib sheet as PDF"),
                    QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means that no file was chosen, and nothing is written.
    if (!path.isEmpty())
        SavePdfTo(path);
}

void TCribSheetForm::SaveCsvClick()
{
    if (!range_.ok())
        return;
    const QString path =
        AskSaveFile(this, QStringLiteral("CribSheetFileDialog"), QStringLiteral("Save crib sheet as CSV"),
                    QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (!path.isEmpty())
        SaveCsvTo(path);
}

void TCribSheetForm::SavePdfTo(const QString& path) const
{
    // The wind text goes into a copy, so the dialog's own information stays as it was given and
    // each save describes the range of that moment.
    exports::SheetInfo info = info_;
    info.wind = range_.Text();
    // The writer holds the local `info` by reference, so it has to run before this method returns.
    WriteExportFile(path,
                    [&](QIODevice& out) { exports::WriteCribSheetPdf(info, Sheet(), exports::LocalePageSize(), out); });
}

void TCribSheetForm::SaveCsvTo(const QString& path) const
{
    // The CSV takes the sheet alone: the sheet information and the page size matter only to the
    // PDF.
    WriteExportFile(path, [&](QIODevice& out) { exports::WriteCribSheetCsv(Sheet(), out); });
}

}  // namespace ui
