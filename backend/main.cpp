// star-backend: the game's reference back end. Serves until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>

#include "backend/Cli.h"
#include "backend/ConsoleBuffer.h"
#include "backend/HttpServer.h"
#include "backend/Service.h"
#include "platform/runtime/Log.h"

namespace {

int Serve(const Star::Backend::BackendConfig& config) {
    // Block the stop signals before any thread starts, so every thread inherits the mask and the
    // main thread alone takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A request's log line reaches the console within a tenth of a second.
    Star::Backend::ConsoleBuffer console(std::chrono::milliseconds(100));
    Star::Backend::Service service(config, Star::Backend::ClockFor(config));
    Star::Backend::HttpServer server(service);
    Star::Backend::ConsoleBuffer::Flush();  // whoever started the service waits for its address
    int signal = 0;
    sigwait(&stopSignals, &signal);
    Engine::Debug::LogFormat("star-backend stopping (signal {0})", signal);
    server.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Star::Backend::RunCommandLine(args, std::cout, std::cerr, Serve);
}
