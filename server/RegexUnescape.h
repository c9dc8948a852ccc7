#pragma once
// Backslash escapes of regular-expression text turned into the characters they stand for:
// \a \b \t \n \v \f \r \e, octal \0 to \377, \xHH, \uHHHH (UTF-16, pairs joined), \cX, and a
// backslash before any other non-word character stands for that character.
#include <string>
#include <string_view>

namespace Star::Server {

// Throws std::invalid_argument for a trailing backslash, an escaped letter or digit with no
// meaning, or a \x, \u or \c escape that is cut short.
std::string RegexUnescape(std::string_view text);

} // namespace Star::Server
