#pragma once

#include <QSslCertificate>
#include <QSslKey>

namespace testkit {

// A self-signed certificate for 127.0.0.1 and its key, made once per test program (as
// Cast receivers present: nobody signs them).
struct FakeCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static const FakeCertificate& shared();
};

}  // namespace testkit
