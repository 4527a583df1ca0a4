/*
 * Opens a listening loopback socket and never calls accept(), so the kernel alone deals with
 * clients while the object lives.
 */
#include "tests/support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace orvex::test {

namespace {
// Connections the kernel completes without an accept().
constexpr int kBacklog = 64;
} // namespace

SilentServer::SilentServer()
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: the zeroed address asks bind() for port 0, meaning one the system picks,
    // and getsockname() then overwrites address with the real port, in network byte order.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(socket_, kBacklog) != 0
        || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    ::close(socket_);
}

std::string SilentServer::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

} // namespace orvex::test
