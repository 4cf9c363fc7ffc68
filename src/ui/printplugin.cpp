// The print dialog and the printer, from Qt Print Support: the plugin built
// as the module kelvane-print.so (see printing.h).
#include "ui/printing.h"

#include <QObject>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace ui {

class PrintPlugin : public QObject, public PrintInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_PRINT_IID)
    Q_INTERFACES(ui::PrintInterface)

public:
    PrintOutcome Print(QWidget* parent, const PrintJob& job, int (*runModal)(QDialog&), QString* printerName) override
    {
        // Declared before the dialog and the painter, which both point at it, so that it is
        // destroyed after them.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(job.pageSize);
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(job.marginsMm, QPageLayout::Millimeter);
        printer.setDocName(job.documentName);
        QPrintDialog dialog(&printer, parent);
        // Any result but Accepted ends here, before a painter is begun on the printer, so
        // cancelling starts no print job.
        if (runModal(dialog) != QDialog::Accepted)
            return PrintOutcome::Cancelled;
        QPainter painter;
        if (!painter.begin(&printer)) {
            *printerName = printer.printerName();
            return PrintOutcome::CannotPrint;
        }
        // The callback only paints: the painter is already active, and its destructor ends the
        // print job when this function returns.
        job.paint(painter, printer);
        return PrintOutcome::Printed;
    }
};

}  // namespace ui

#include "printplugin.moc"
