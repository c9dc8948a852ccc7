#include "backend/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backend/Service.h"
#include "platform/runtime/Log.h"

namespace Star::Backend {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::uint32_t kMaxHeaderBytes = 8 * 1024;
constexpr auto kIoTimeout = std::chrono::seconds(30);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

} // namespace

struct HttpServerCore {
    explicit HttpServerCore(Service& service)
        : service(service),
          headerTimeout(std::chrono::seconds(service.Config().headerTimeoutSeconds)),
          idleTimeout(std::chrono::seconds(service.Config().idleTimeoutSeconds)),
          acceptor(ioc) {}

    void Listen();
    void Accept();
    void Stop();

    // Requests handed to the service and not yet answered: the service may still post their
    // answers, so the context lives until they are all back.
    void Started() { ++pending; }
    void Finished() {
        std::lock_guard lock(pendingMutex);
        if (--pending == 0) pendingDone.notify_all();
    }

    Service& service;
    const std::chrono::seconds headerTimeout;
    const std::chrono::seconds idleTimeout;
    std::optional<net::ssl::context> tls;  // outlives the connections, which die with ioc
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::steady_timer acceptPause{ioc};
    std::vector<std::thread> threads;
    std::atomic<int> connections{0};  // open and counted against the cap
    std::atomic<int> pending{0};
    std::mutex pendingMutex;
    std::condition_variable pendingDone;
    unsigned short port = 0;
    bool stopped = false;
};

namespace {

// One connection: read a request, answer it (the service answers from its own threads), and
// loop while the client keeps the connection alive. The session keeps itself alive through its
// pending handlers. A connection past the cap is answered 503 and closed.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... A>
    Session(HttpServerCore& server, bool counted, A&&... streamArgs)
        : server_(server), counted_(counted), stream_(std::forward<A>(streamArgs)...) {}
    ~Session() {
        if (counted_) --server_.connections;
    }

    void Start() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream_).expires_after(server_.headerTimeout);
            stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

private:
    // Answers the service gives from its threads come back here; the last copy of the answer's
    // callback lets the server know, so that it never stops under an answer still coming.
    struct Ticket {
        explicit Ticket(std::shared_ptr<Session> session) : self(std::move(session)), server(self->server_) {}
        ~Ticket() {
            self.reset();
            server.Finished();
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        std::shared_ptr<Session> self;
        HttpServerCore& server;
    };

    // A kept-alive connection may idle for the idle time-out; a request, once begun, must bring
    // its whole header within the header time-out (a new connection's first one too).
    void AwaitRequest() {
        if (buffer_.size() > 0) return ReadRequest();
        beast::get_lowest_layer(stream_).expires_after(server_.idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->OnError(ec);
            self->buffer_.commit(n);
            self->ReadRequest();
        });
    }

    void ReadRequest() {
        parser_.emplace();
        parser_->body_limit(kMaxBodyBytes);
        parser_->header_limit(kMaxHeaderBytes);
        if (ParseBuffered()) return;
        if (parser_->is_header_done()) return ReadBody();
        beast::get_lowest_layer(stream_).expires_after(server_.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->OnError(ec);
            self->ReadBody();
        });
    }

    void ReadBody() {
        beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    // What has already arrived is parsed at once: a request that came whole (the usual case)
    // costs no further trip through the event loop. True when the request was read or refused;
    // false when more must be read, the parser going on from where this stopped.
    bool ParseBuffered() {
        while (buffer_.size() > 0 && !parser_->is_done()) {
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more || (!ec && used == 0)) return false;
            if (ec) {
                OnError(ec);
                return true;
            }
        }
        if (!parser_->is_done()) return false;
        OnRead({});
        return true;
    }

    void OnError(beast::error_code ec) {
        if (ec == http::error::end_of_stream) return Close();
        if (ec == http::error::body_limit || ec == http::error::header_limit) {
            keepAlive_ = false;
            return Write(HttpAnswer{413, "text/plain", "request too large"});
        }
        // A time-out, a reset or garbage: drop the connection.
    }

    void OnRead(beast::error_code ec) {
        if (ec) return OnError(ec);
        auto request = parser_->release();
        keepAlive_ = request.keep_alive() && counted_;
        version_ = request.version();
        if (!counted_) return Write(HttpAnswer{503, "text/plain", "too many connections"});
        beast::get_lowest_layer(stream_).expires_never();
        server_.Started();
        auto ticket = std::make_shared<Ticket>(this->shared_from_this());
        server_.service.HandleAsync(std::string(request.method_string()), std::string(request.target()), std::move(request.body()),
                                    [ticket](HttpAnswer answer) {
                                        net::post(ticket->self->stream_.get_executor(),
                                                  [self = ticket->self, answer = std::move(answer)]() mutable {
                                                      self->Write(std::move(answer));
                                                  });
                                    });
    }

    void Write(HttpAnswer answer) {
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<http::status>(answer.status));
        response_.set(http::field::content_type, answer.contentType);
        response_.keep_alive(keepAlive_);
        response_.body() = std::move(answer.body);
        response_.prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
        http::async_write(stream_, response_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (!self->keepAlive_) return self->Close();
            self->AwaitRequest();
        });
    }

    void Close() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    HttpServerCore& server_;
    const bool counted_;  // within the cap; a session past it only answers 503
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    bool keepAlive_ = true;
    unsigned version_ = 11;
};

} // namespace

void HttpServerCore::Listen() {
    const auto& config = service.Config();
    if (!config.tlsCert.empty()) {
        tls.emplace(net::ssl::context::tls_server);
        tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3 |
                         net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
        tls->use_certificate_chain_file(config.tlsCert);
        tls->use_private_key_file(config.tlsKey, net::ssl::context::pem);
    }
    const tcp::endpoint endpoint(net::ip::make_address(config.bind), static_cast<unsigned short>(config.port));
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    port = acceptor.local_endpoint().port();
}

void HttpServerCore::Accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            const bool counted = connections.fetch_add(1) < service.Config().maxConnections;
            if (!counted) --connections;
            if (tls) {
                std::make_shared<Session<TlsStream>>(*this, counted, std::move(socket), *tls)->Start();
            } else {
                std::make_shared<Session<PlainStream>>(*this, counted, std::move(socket))->Start();
            }
            return Accept();
        }
        // Out of descriptors or similar: pause instead of spinning on the error.
        Engine::Debug::LogWarningFormat("accept failed: {0}", ec.message());
        acceptPause.expires_after(kAcceptPause);
        acceptPause.async_wait([this](beast::error_code waitError) {
            if (!waitError) Accept();
        });
    });
}

void HttpServerCore::Stop() {
    if (stopped) return;
    stopped = true;
    ioc.stop();
    for (auto& thread : threads) thread.join();
    std::unique_lock lock(pendingMutex);
    pendingDone.wait(lock, [this] { return pending.load() == 0; });
    beast::error_code ignored;
    acceptor.close(ignored);  // no thread runs the context any more
}

HttpServer::HttpServer(Service& service) : impl_(std::make_unique<HttpServerCore>(service)) {
    impl_->Listen();
    impl_->Accept();
    for (int i = 0; i < service.Config().ioThreads; ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
    Engine::Debug::LogFormat("star-backend listening on {0}://{1}:{2}{3}", IsHttps() ? "https" : "http", service.Config().bind,
                             Port(), service.Config().stagePath);
}

HttpServer::~HttpServer() { Stop(); }

unsigned short HttpServer::Port() const { return impl_->port; }

bool HttpServer::IsHttps() const { return impl_->tls.has_value(); }

void HttpServer::Stop() { impl_->Stop(); }

} // namespace Star::Backend
