/*
 * Encodes text with libqrencode and copies the modules into a QrCode, so the library's own buffer
 * can be freed before returning.
 */
#include "share/qrcode.h"

#include <qrencode.h>

namespace share {

QrCode EncodeQr(const QString& text)
{
    QrCode code;
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the symbol size.
    QRcode* qr = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    if (!qr)
        return code;
    code.width = qr->width;
    code.modules.resize(qr->width * qr->width);
    for (int k = 0; k < qr->width * qr->width; ++k)
        code.modules[k] = static_cast<char>(qr->data[k] & 1);  // bit 0: dark module
    QRcode_free(qr);
    return code;
}

}  // namespace share
