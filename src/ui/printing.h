// Printing through the system's print dialog. Qt Print Support comes with
// the module kelvane-print.so (see platform/modules.h), loaded at the first
// print, so that starting the program does not load it.
#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <functional>

class QDialog;
class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace ui {

struct PrintJob {
    QString documentName;
    QPageSize pageSize;
    QMarginsF marginsMm;
    // Paints the pages on the printer the user chose.
    std::function<void(QPainter&, QPagedPaintDevice&)> paint;
};

// Shows the print dialog over `parent` (modal, through RunModal), then
// prints `job` on the printer chosen; nothing more when the user cancels.
// Throws plat::FileError when the printer cannot be used or printing is not
// installed.
void PrintPages(QWidget* parent, const PrintJob& job);

// The module's entry: shows the dialog with `runModal`, prints; returns a
// PrintOutcome and, for CannotPrint, the printer's name.
enum class PrintOutcome { Printed, Cancelled, CannotPrint };
inline constexpr char kPrintModuleFileName[] = "kelvane-print.so";
inline constexpr char kPrintSymbol[] = "kelvane_print";
extern "C" {
using PrintFunction = int (*)(QWidget* parent, const PrintJob* job, int (*runModal)(QDialog&), QString* printerName);
}

}  // namespace ui
