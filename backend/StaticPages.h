#pragma once
// The two documents the game links to: the user agreement and the privacy policy, short HTML
// pages served beside the API ("/static/user-agreement.html", "/static/privacy-policy.html").
#include <optional>
#include <string>
#include <string_view>

namespace Star::Backend {

// The page at `path` (without a query), or nothing.
std::optional<std::string> StaticPage(std::string_view path);

} // namespace Star::Backend
