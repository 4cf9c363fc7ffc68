#include "ui/cribsheetdialog.h"

#include "export/sheet.h"
#include "platform/errors.h"
#include "ui/exportfile.h"
#include "ui/runtime.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

TCribSheetForm::TCribSheetForm(const course::CourseData& course, const calc::CalcInput& input,
                               const exports::SheetInfo& info, QWidget* parent)
    : QDialog(parent), course_(course), input_(input), info_(info)
{
    setObjectName(QStringLiteral("CribSheetForm"));
    setWindowTitle(QStringLiteral("Crib sheet"));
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

    Preview = new QTableWidget(this);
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

    for (QLineEdit* edit : {FromEdit, ToEdit, StepEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { RangeChange(); }); });
    connect(SavePdfButton, &QPushButton::clicked, this, [this] { Guarded([this] { SavePdfClick(); }); });
    connect(SaveCsvButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveCsvClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    RangeChange();
}

void TCribSheetForm::RangeChange()
{
    sheet_ = {};
    range_ = exports::ParseWindRange(FromEdit->text(), ToEdit->text(), StepEdit->text());
    QString message = range_.error;
    if (range_.ok()) {
        try {
            sheet_ = exports::MakeCribSheet(input_, range_.winds);
        } catch (const plat::Error& e) {
            message = e.text();
            sheet_ = {};
        }
    }
    MessageLabel->setText(message);
    SavePdfButton->setEnabled(message.isEmpty());
    SaveCsvButton->setEnabled(message.isEmpty());

    Preview->setUpdatesEnabled(false);
    const qsizetype buoys = sheet_.buoyNames.size();
    Preview->clear();
    Preview->setRowCount(static_cast<int>(sheet_.rows.size()));
    Preview->setColumnCount(static_cast<int>(1 + 2 * buoys));
    QStringList headers{QStringLiteral("Wind")};
    for (const QString& name : sheet_.buoyNames)
        headers << name + QStringLiteral("\nLattitude") << name + QStringLiteral("\nLongtitude");
    Preview->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < sheet_.rows.size(); ++r) {
        const exports::WindGrid& row = sheet_.rows[r];
        Preview->setItem(r, 0, new QTableWidgetItem(QString::number(row.wind)));
        for (int b = 0; b < buoys; ++b) {
            Preview->setItem(r, 1 + 2 * b, new QTableWidgetItem(row.grid.Cell(1, b + 1)));
            Preview->setItem(r, 2 + 2 * b, new QTableWidgetItem(row.grid.Cell(2, b + 1)));
        }
    }
    Preview->resizeColumnsToContents();
    Preview->setUpdatesEnabled(true);
}

QString TCribSheetForm::AskFile(const QString& title, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("CribSheetFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({filter});
    dialog.setDefaultSuffix(suffix);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void TCribSheetForm::SavePdfClick()
{
    if (!range_.ok())
        return;
    const QString path = AskFile(QStringLiteral("Save crib sheet as PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (!path.isEmpty())
        SavePdfTo(path);
}

void TCribSheetForm::SaveCsvClick()
{
    if (!range_.ok())
        return;
    const QString path = AskFile(QStringLiteral("Save crib sheet as CSV"), QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (!path.isEmpty())
        SaveCsvTo(path);
}

void TCribSheetForm::SavePdfTo(const QString& path) const
{
    exports::SheetInfo info = info_;
    info.wind = range_.Text();
    WriteExportFile(path, exports::CribSheetPdf(info, sheet_, exports::LocalePageSize()));
}

void TCribSheetForm::SaveCsvTo(const QString& path) const
{
    WriteExportFile(path, exports::CribSheetCsv(sheet_));
}

}  // namespace ui
