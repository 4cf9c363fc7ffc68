/*
 * Supplies the certificate and private key for sharing on a given address, keeping them as two PEM
 * files in a folder. LoadOrMakeCertificate reuses the stored pair while it names the address and
 * is not about to expire; otherwise MakeCertificate builds a self-signed one with OpenSSL and
 * WriteFile stores both parts. Failures come back as an empty ShareCertificate, with the reason in
 * the optional error text.
 */
#include "share/certificate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificateExtension>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace share {

namespace {

// The free function is part of the type, so the deleter holds no data, and each early return below
// releases what was made so far.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

const QString kCertificateFile = QStringLiteral("share-certificate.pem");
const QString kKeyFile = QStringLiteral("share-key.pem");

// The pointer leads into the BIO's own buffer, so the bytes are copied here, before the BIO is
// freed.
QByteArray BioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// QSaveFile writes to a temporary file and puts it in place at commit(). The first step that fails
// skips the rest, and without the commit a file already at the path stays as it was.
bool WriteFile(const QString& path, const QByteArray& bytes, bool secret, QString* error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // Set before the first byte is written, so the key's text does not enter a file that still has
    // the default permissions.
    if (ok && secret)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ok = ok && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!ok && error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return ok;
}

// Compares parsed addresses rather than texts, so two spellings of one IPv6 address match. DNS
// entries are not looked at.
bool Names(const QSslCertificate& certificate, const QHostAddress& address)
{
    for (const QString& ip : certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry))
        if (QHostAddress(ip) == address)
            return true;
    return false;
}

}  // namespace

ShareCertificate MakeCertificate(const QList<QHostAddress>& addresses, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return ShareCertificate();
    };
    PKey key(EVP_EC_gen("P-256"));
    Cert x509(X509_new());
    if (!key || !x509)
        return fail(QStringLiteral("Cannot make a key for the certificate"));
    // The field counts from 0, so 2 stands for X.509 version 3, which the extensions below need.
    X509_set_version(x509.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;  // a positive serial number
    // The first byte is the highest, so the mask above limits the number to 127 bits: a first byte
    // of 0xF3 becomes 0x73.
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x509.get()));
    BN_free(bn);
    // Starting a day back lets a device whose clock runs up to a day behind accept a new
    // certificate. The end is 3650 days on, 315360000 seconds, which still fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(x509.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("GPS Kelvane share"),
                               -1, -1, 0);
    // Issuer and subject are the same name, as the certificate is signed with its own key.
    X509_set_issuer_name(x509.get(), name);

    QByteArray san = "DNS:localhost";
    for (const QHostAddress& a : addresses)
        san += ",IP:" + a.toString().toLatin1();
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x509.get(), x509.get(), nullptr, nullptr, 0);
    // CA:FALSE means the certificate cannot vouch for others, and serverAuth limits it to the
    // server's side of a connection.
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, san}, std::pair{NID_basic_constraints, QByteArray("critical,CA:FALSE")},
          std::pair{NID_ext_key_usage, QByteArray("serverAuth")}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
        if (!ext)
            return fail(QStringLiteral("Cannot make the certificate's names"));
        // Adds a copy, so the extension made here is still ours to free.
        X509_add_ext(x509.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Comes last because the signature covers all the fields above; a change after it would make
    // the signature invalid.
    if (X509_sign(x509.get(), key.get(), EVP_sha256()) <= 0)
        return fail(QStringLiteral("Cannot sign the certificate"));

    // PEM text in memory carries both from OpenSSL to Qt's types. The key is written without a
    // passphrase.
    Bio certBio(BIO_new(BIO_s_mem()));
    Bio keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), x509.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fail(QStringLiteral("Cannot write the certificate"));
    ShareCertificate out;
    out.certificate = QSslCertificate(BioBytes(certBio.get()), QSsl::Pem);
    out.key = QSslKey(BioBytes(keyBio.get()), QSsl::Ec, QSsl::Pem);
    if (out.certificate.isNull() || out.key.isNull())
        return fail(QStringLiteral("Cannot read back the certificate"));
    return out;
}

ShareCertificate LoadOrMakeCertificate(const QString& folder, const QHostAddress& address, QString* error)
{
    const QDir dir(folder);
    QFile certFile(dir.filePath(kCertificateFile));
    QFile keyFile(dir.filePath(kKeyFile));
    if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
        ShareCertificate stored;
        stored.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        stored.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A certificate with 20 hours left is already replaced, so a pair handed out has more than
        // a day to run.
        if (!stored.certificate.isNull() && !stored.key.isNull() && Names(stored.certificate, address) &&
            stored.certificate.expiryDate() > now.addDays(1))
            return stored;
    }
    // The loopback address is always included; when it is also the address asked for, it is listed
    // once.
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    if (address != addresses.first())
        addresses.append(address);
    ShareCertificate made = MakeCertificate(addresses, error);
    if (made.certificate.isNull())
        return made;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return ShareCertificate();
    }
    // The key goes first, and if that fails the certificate file is not touched. A pair that could
    // not be stored is not handed out either.
    if (!WriteFile(dir.filePath(kKeyFile), made.key.toPem(), true, error) ||
        !WriteFile(dir.filePath(kCertificateFile), made.certificate.toPem(), false, error))
        return ShareCertificate();
    return made;
}

// The 32 bytes of the SHA-256 become 64 capital hex digits in pairs with 31 colons between them,
// 95 characters in all.
QString Fingerprint(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

}  // namespace share
