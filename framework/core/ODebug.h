#pragma once
// The framework's log. A text message with at least one format value goes through composite
// formatting ("{0}", "{1:N2}"); any other message is logged as its text, unchanged.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/runtime/Log.h"

namespace OFramework {

class ODebug {
public:
    template <class M, class... A>
    static void Log(const M& message, const A&... format) {
        Write(Engine::LogType::Log, message, format...);
    }
    template <class M, class... A>
    static void LogWarning(const M& message, const A&... format) {
        Write(Engine::LogType::Warning, message, format...);
    }
    template <class M, class... A>
    static void LogError(const M& message, const A&... format) {
        Write(Engine::LogType::Error, message, format...);
    }

    // The text a message value is logged as.
    template <class M>
    static std::string Text(const M& message) {
        if constexpr (std::is_base_of_v<std::exception, M>) return message.what();
        else return Engine::FormatArg(message).ToString();
    }

private:
    template <class M>
    static constexpr bool IsText = std::is_convertible_v<const M&, std::string_view>;

    template <class M, class... A>
    static void Write(Engine::LogType type, const M& message, const A&... format) {
        if constexpr (IsText<M> && sizeof...(A) > 0)
            Engine::Debug::Write(type, Engine::Format(std::string_view(message), format...));
        else if constexpr (IsText<M>)
            Engine::Debug::Write(type, std::string_view(message));
        else
            Engine::Debug::Write(type, Text(message));
    }
};

} // namespace OFramework
