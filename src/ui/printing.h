// Printing through the system's print dialog. Qt Print Support comes with
// the module kelvane-print.so (see platform/modules.h), loaded at the first
// print, so that starting the program does not load it.
#pragma once

#include "platform/modules.h"

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QtPlugin>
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

enum class PrintOutcome { Printed, Cancelled, CannotPrint };

// The interface of the print module.
class PrintInterface {
public:
    virtual ~PrintInterface() = default;
    // Shows the dialog with `runModal`, prints; for CannotPrint also gives
    // the printer's name.
    virtual PrintOutcome Print(QWidget* parent, const PrintJob& job, int (*runModal)(QDialog&),
                               QString* printerName) = 0;
};

inline constexpr char kPrintModuleFileName[] = "kelvane-print.so";

}  // namespace ui

#define KELVANE_PRINT_IID KELVANE_MODULE_IID("Print")
Q_DECLARE_INTERFACE(ui::PrintInterface, KELVANE_PRINT_IID)
