// The share window and its web server as a plugin: built as the module
// kelvane-share.so (see sharing.h).
#include "ui/sharedialog.h"
#include "ui/sharing.h"

#include <QObject>

namespace ui {

class SharePlugin : public QObject, public ShareInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_SHARE_IID)
    Q_INTERFACES(ui::ShareInterface)

public:
    QWidget* MakeShareDialog(QWidget* parent) override { return new TShareDialog(parent); }

    void Publish(QWidget* dialog, const calc::ShownResult& shown) override
    {
        if (auto* share = qobject_cast<TShareDialog*>(dialog))
            share->Publish(shown);
    }

    void SetVariation(QWidget* dialog, std::optional<double> eastDeg) override
    {
        if (auto* share = qobject_cast<TShareDialog*>(dialog))
            share->SetVariation(eastDeg);
    }
};

}  // namespace ui

#include "shareplugin.moc"
