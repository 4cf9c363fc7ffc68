/*
 * Fetches the print interface from a module loaded on demand and lets it run the dialog through
 * RunModal. A failed load and an unusable printer both become a plat::FileError, while a cancelled
 * dialog returns quietly.
 */
#include "ui/printing.h"

#include "platform/errors.h"
#include "platform/modules.h"
#include "ui/runtime.h"

namespace ui {

void PrintPages(QWidget* parent, const PrintJob& job)
{
    QString error;
    PrintInterface* printing = plat::Module<PrintInterface>(kPrintModuleFileName, &error);
    if (!printing)
        throw plat::FileError(QStringLiteral("Cannot print: %1.").arg(error));
    QString printerName;
    if (printing->Print(parent, job, &RunModal, &printerName) == PrintOutcome::CannotPrint)
        throw plat::FileError(QStringLiteral("Cannot print on \"%1\".").arg(printerName));
}

}  // namespace ui
