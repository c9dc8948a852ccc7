#pragma once
// The errors that end a request: the transfer failed, or the answer could not be read. Result
// codes are not errors; they come back inside ServerResponse.
#include <stdexcept>
#include <string>

namespace Star::Server {

// HTTP error status, refused connection, time-out: the message says which.
class RequestFailedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body is not JSON, or its `data` is not valid URL-safe Base64 of an AES message.
class ResponseFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings of the build cannot reach a back end (missing or malformed values).
class ServerSettingsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Kept for callers that want to map result codes to errors; the pipeline itself raises neither.
class TokenInvalidException : public std::runtime_error {
public:
    TokenInvalidException() : std::runtime_error("the token is invalid") {}
};

class ForbiddenException : public std::runtime_error {
public:
    explicit ForbiddenException(std::string message) : std::runtime_error(message), message(std::move(message)) {}
    std::string message;
};

} // namespace Star::Server
