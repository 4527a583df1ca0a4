#pragma once

#include <string>

namespace orvex::share {

struct HttpsSupport
{
    bool available = false;
    // "TLS through openssl (OpenSSL 3.0.19 27 Jan 2026)", or why there is none.
    std::string description;
};

// Says whether this program can make HTTPS requests: Qt's TLS backend must load, and the OpenSSL
// one loads libssl only at run time, so a missing libssl3 shows here and nowhere at build time.
// Needs a QCoreApplication, for Qt to find its TLS plugins.
HttpsSupport CheckHttpsSupport();

} // namespace orvex::share
