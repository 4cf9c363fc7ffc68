// The certificate of the HTTPS share: self-signed, made at the first use
// with OpenSSL's libcrypto (an EC P-256 key) for the addresses it serves, and
// kept in the user's program data with the key readable by the user alone.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace share {

struct ShareCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// The certificate in `folder` ("share-certificate.pem", "share-key.pem") when
// it names `address` and is still valid; otherwise a new one naming
// `address`, the loopback and "localhost", written there (the key 0600).
// Null members and the reason in `error` when it cannot be made or written.
ShareCertificate LoadOrMakeCertificate(const QString& folder, const QHostAddress& address, QString* error);

// A new certificate for these addresses, valid ten years.
ShareCertificate MakeCertificate(const QList<QHostAddress>& addresses, QString* error);

// "AB:CD:..." (SHA-256 of the DER form), as browsers show it.
QString Fingerprint(const QSslCertificate& certificate);

}  // namespace share
