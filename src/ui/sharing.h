// Sharing the shown result with the mark boats. The share window and its web
// server (share/shareserver.h, with Qt Network, Qt HTTP Server, libcrypto and
// libqrencode) come with the module kelvane-share.so (see
// platform/modules.h), loaded at the first "Share with &mark boats...", so
// that starting the program loads none of their libraries.
#pragma once

#include "calc/shownresult.h"
#include "platform/modules.h"

#include <QtPlugin>

#include <optional>

class QMenu;
class QWidget;

namespace ui {

class TMainForm;

// The interface of the share module.
class ShareInterface {
public:
    virtual ~ShareInterface() = default;
    // A new non-modal share window owned by `parent`, sharing off.
    virtual QWidget* MakeShareDialog(QWidget* parent) = 0;
    // The result the phones of `dialog` (made above) see from now on.
    virtual void Publish(QWidget* dialog, const calc::ShownResult& shown) = 0;
    // The magnetic variation in degrees east for the page's magnetic
    // bearings; nothing: true bearings only.
    virtual void SetVariation(QWidget* dialog, std::optional<double> eastDeg) = 0;
};

inline constexpr char kShareModuleFileName[] = "kelvane-share.so";

// Adds "Share with &mark boats..." to `menu`. Its first use loads the module
// and opens the window, which from then on follows the window's shown result
// and the variation of the bearings window. When the module cannot be used,
// the general error report says why ("Cannot share: module kelvane-share.so
// is not installed.").
void AddShareAction(QMenu* menu, TMainForm* form);

}  // namespace ui

#define KELVANE_SHARE_IID KELVANE_MODULE_IID("Share")
Q_DECLARE_INTERFACE(ui::ShareInterface, KELVANE_SHARE_IID)
