#include "backend/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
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
constexpr auto kIdleTimeout = std::chrono::seconds(120);
constexpr auto kIoTimeout = std::chrono::seconds(30);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

} // namespace

struct HttpServerCore {
    explicit HttpServerCore(Service& service)
        : service(service), acceptor(ioc), workers(static_cast<std::size_t>(service.Config().dbWorkers)) {}

    void Listen();
    void Accept();
    void Stop();

    Service& service;
    std::optional<net::ssl::context> tls;  // outlives the connections, which die with ioc
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::steady_timer acceptPause{ioc};
    net::thread_pool workers;
    std::vector<std::thread> threads;
    unsigned short port = 0;
    bool stopped = false;
};

namespace {

// One connection: read a request, answer it (inline or from a worker), and loop while the client
// keeps the connection alive. The session keeps itself alive through its pending handlers.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... A>
    Session(HttpServerCore& server, A&&... streamArgs) : server_(server), stream_(std::forward<A>(streamArgs)...) {}

    void Start() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
            stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->Read();
            });
        } else {
            Read();
        }
    }

private:
    void Read() {
        parser_.emplace();
        parser_->body_limit(kMaxBodyBytes);
        parser_->header_limit(kMaxHeaderBytes);
        beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream) return Close();
        if (ec == http::error::body_limit || ec == http::error::header_limit) {
            keepAlive_ = false;
            return Write(HttpAnswer{413, "text/plain", "request too large"});
        }
        if (ec) return;  // time-out, reset or garbage: drop the connection
        auto request = parser_->release();
        keepAlive_ = request.keep_alive();
        version_ = request.version();
        std::string method(request.method_string());
        std::string target(request.target());
        if (server_.service.AnswersInline(method, target)) {
            return Write(server_.service.Handle(method, target, request.body()));
        }
        beast::get_lowest_layer(stream_).expires_never();
        net::post(server_.workers, [self = this->shared_from_this(), method = std::move(method), target = std::move(target),
                                    body = std::move(request.body())] {
            HttpAnswer answer = self->server_.service.Handle(method, target, body);
            net::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer)); });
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
            self->Read();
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
            if (tls) {
                std::make_shared<Session<TlsStream>>(*this, std::move(socket), *tls)->Start();
            } else {
                std::make_shared<Session<PlainStream>>(*this, std::move(socket))->Start();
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
    workers.join();
    for (auto& thread : threads) thread.join();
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
