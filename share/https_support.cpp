/*
 * Tells whether Qt can open TLS connections, and words the reason for the user when it cannot.
 */
#include "share/https_support.h"

#include <QSslSocket>

namespace orvex::share {

HttpsSupport CheckHttpsSupport()
{
    const QString backend = QSslSocket::activeBackend();
    if (backend.isEmpty())
        return {false, "Qt finds no TLS backend (its plugins in qt6/plugins/tls)"};
    // A backend can be active and still make no connections, so both questions are asked; the
    // backend's name then decides which advice fits.
    if (!QSslSocket::supportsSsl()) {
        if (backend != QStringLiteral("openssl")) {
            return {false,
                "Qt cannot load its OpenSSL backend (install libssl3); the TLS backend " + backend.toStdString()
                    + " makes no connections"};
        }
        return {false, "Qt's OpenSSL backend cannot load libssl (install libssl3)"};
    }
    return {true,
        "TLS through " + backend.toStdString() + " (" + QSslSocket::sslLibraryVersionString().toStdString() + ")"};
}

} // namespace orvex::share
