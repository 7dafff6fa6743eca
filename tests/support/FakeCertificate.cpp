/*
 * Builds one self-signed RSA certificate and key with OpenSSL, converts both to PEM and loads them
 * into Qt types. shared() makes the pair once on first use and hands the same pair to every
 * caller.
 */
#include "FakeCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace testkit {

namespace {

QByteArray pemOf(const std::function<int(BIO*)>& write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // The BIO is freed on every path, and the QByteArray below copies its bytes before that
    // happens.
    if (!write(bio.get())) throw std::runtime_error("cannot write PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

FakeCertificate make() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    // X.509 version fields count from zero, so 2 marks a v3 certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The certificate is valid from an hour ago to a day ahead, so small clock differences don't
    // make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("fake-receiver"), -1, -1, 0);
    // The issuer equals the subject, and signing with its own key makes the certificate
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());
    FakeCertificate made;
    made.certificate = QSslCertificate(pemOf([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }));
    made.key = QSslKey(pemOf([&](BIO* b) {
                           return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                       }),
                       QSsl::Rsa);
    return made;
}

}  // namespace

const FakeCertificate& FakeCertificate::shared() {
    // A function-local static is initialized only once, even when threads call this at the same
    // time.
    static const FakeCertificate certificate = make();
    return certificate;
}

}  // namespace testkit
