#pragma once

#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

namespace vantorel::test {

// A real HTTP server on 127.0.0.1 at a free port, listening from construction until destruction.
// Add routes on `server()` before the first request: `server().Get("/x", handler)`.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace vantorel::test
