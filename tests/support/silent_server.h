#pragma once

#include <string>

namespace orvex::test {

// A TCP port on 127.0.0.1 that takes connections and never says a word: the kernel completes
// every handshake and keeps what clients send, and nothing ever reads or answers it.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:PORT"
    std::string address() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace orvex::test
