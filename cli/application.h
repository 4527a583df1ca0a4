#pragma once

#include <QCoreApplication>

#include <memory>

namespace orvex::cli {

// The application object that sockets, timers and Qt's TLS plugins need, made only by the modes
// that use them (plain decoding never starts one); none when one exists already (a test's).
std::unique_ptr<QCoreApplication> MakeApplication();

} // namespace orvex::cli
