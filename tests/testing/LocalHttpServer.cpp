/*
 * Binds the port before the listening thread starts, so `port_` is settled by the time the
 * constructor returns with the server running.
 */
#include "testing/LocalHttpServer.h"

#include <chrono>
#include <stdexcept>

namespace vantorel::test {

LocalHttpServer::LocalHttpServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("could not bind a port on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    // Makes the blocking listen call return; without it the join below would wait forever.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace vantorel::test
