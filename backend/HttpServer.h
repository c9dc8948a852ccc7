#pragma once
// The HTTP(S) front of the service: asynchronous I/O on a few network threads, so idle keep-alive
// connections cost no thread and new connections are always served; the service answers from
// its own threads. Open connections are capped (503 past the cap), a request's header must come
// within a short deadline, and an idle kept-alive connection is closed after a longer one.
#include <memory>

namespace Star::Backend {

class Service;
struct HttpServerCore;

class HttpServer {
public:
    // Listens on the service's bind address and port (0 picks a free port); HTTPS when the
    // configuration names a certificate and key. Throws when it cannot listen.
    explicit HttpServer(Service& service);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    unsigned short Port() const;
    bool IsHttps() const;

    // Stops accepting, drops the connections and waits for the threads. Idempotent.
    void Stop();

private:
    std::unique_ptr<HttpServerCore> impl_;
};

} // namespace Star::Backend
