// The address to open as a QR code (libqrencode), as a square of modules for
// the window to paint.
#pragma once

#include <QByteArray>
#include <QString>

namespace share {

struct QrCode {
    int width = 0;       // modules per side; 0 when the text could not be encoded
    QByteArray modules;  // width * width bytes, row by row: 1 dark, 0 light

    bool Dark(int x, int y) const { return modules.at(y * width + x) != 0; }
};

// Error correction level M, byte mode.
QrCode EncodeQr(const QString& text);

}  // namespace share
