// The entry points of kelvane-print.so: the print dialog and the printer, from
// Qt Print Support (see printing.h).
#include "platform/modules.h"
#include "ui/printing.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

KELVANE_MODULE_VERSION_ENTRY

extern "C" {

Q_DECL_EXPORT int kelvane_print(QWidget* parent, const ui::PrintJob* job, int (*runModal)(QDialog&), QString* printerName)
{
    // The dialog below works on this same object, so the settings made here are its starting
    // values and the user's choices are already in effect when painting begins.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(job->pageSize);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(job->marginsMm, QPageLayout::Millimeter);
    printer.setDocName(job->documentName);
    QPrintDialog dialog(&printer, parent);
    if (runModal(dialog) != QDialog::Accepted)
        return static_cast<int>(ui::PrintOutcome::Cancelled);
    QPainter painter;
    // The printer's name is written on this path alone, so a caller must not count on it after any
    // other outcome.
    if (!painter.begin(&printer)) {
        *printerName = printer.printerName();
        return static_cast<int>(ui::PrintOutcome::CannotPrint);
    }
    job->paint(painter, printer);
    return static_cast<int>(ui::PrintOutcome::Printed);
}

}
