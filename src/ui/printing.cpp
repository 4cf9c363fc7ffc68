#include "ui/printing.h"

#include "platform/errors.h"
#include "platform/modules.h"
#include "ui/runtime.h"

namespace ui {

void PrintPages(QWidget* parent, const PrintJob& job)
{
    QString error;
    const auto print = plat::ModuleFunction<PrintFunction>(kPrintModuleFileName, kPrintSymbol, &error);
    if (!print)
        throw plat::FileError(QStringLiteral("Cannot print: %1.").arg(error));
    QString printerName;
    if (static_cast<PrintOutcome>(print(parent, &job, &RunModal, &printerName)) == PrintOutcome::CannotPrint)
        throw plat::FileError(QStringLiteral("Cannot print on \"%1\".").arg(printerName));
}

}  // namespace ui
