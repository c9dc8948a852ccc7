/*
 * Decodes backslash escapes in one pass from left to right, writing UTF-8. Plain bytes are copied,
 * while escapes go through Escape to a decoder for their kind. The only state carried between
 * escapes is a high surrogate waiting for its low half, which has to be settled before anything
 * else is written.
 */
#include "server/RegexUnescape.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace Star::Server {

namespace {

// Picks one to four bytes by size: 0xE9 becomes C3 A9. Surrogates are not rejected here, so
// callers replace them first.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Holds only a view of the text, which must outlive it, and Run moves the result out, so one
// Reader serves one call.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::string Run() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c != '\\') {
                FlushSurrogate();
                out_ += c;
                continue;
            }
            if (pos_ >= text_.size()) throw std::invalid_argument("illegal \\ at the end of the text");
            Escape(text_[pos_++]);
        }
        FlushSurrogate();
        return std::move(out_);
    }

private:
    void Escape(char c) {
        switch (c) {
        case 'a': return Code(0x07);
        case 'b': return Code(0x08);
        case 't': return Code(0x09);
        case 'n': return Code(0x0A);
        case 'v': return Code(0x0B);
        case 'f': return Code(0x0C);
        case 'r': return Code(0x0D);
        case 'e': return Code(0x1B);
        case 'x': return Code(Hex(2));
        case 'u': return Unit(Hex(4));
        case 'c': return Control();
        default: break;
        }
        // Only 0 to 7 start an octal escape; \8 and \9 fall through to the exception below.
        if (c >= '0' && c <= '7') return Octal(c);
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            throw std::invalid_argument(std::string("unrecognised escape sequence \\") + c);
        }
        // Any other character stands for itself (a byte of a UTF-8 sequence included).
        FlushSurrogate();
        out_ += c;
    }

    std::uint32_t Hex(int digits) {
        if (pos_ + digits > text_.size()) throw std::invalid_argument("insufficient hexadecimal digits");
        std::uint32_t value = 0;
        for (int i = 0; i < digits; ++i) {
            const char d = text_[pos_++];
            if (!std::isxdigit(static_cast<unsigned char>(d))) throw std::invalid_argument("insufficient hexadecimal digits");
            // Lower-casing lets both cases share one formula: 'F' gives 'f' - 'a' + 10 = 15.
            value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10));
        }
        return value;
    }

    void Octal(char first) {
        std::uint32_t value = static_cast<std::uint32_t>(first - '0');
        // The first digit is already consumed, so at most two more are taken. \101 gives 65, the
        // letter A, and \18 gives character 1 followed by a plain 8.
        for (int i = 1; i < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
            value = value * 8 + static_cast<std::uint32_t>(text_[pos_++] - '0');
        }
        // Three digits can exceed a byte: \777 is 511 and is cut to 255.
        Code(value & 0xFF);
    }

    void Control() {
        if (pos_ >= text_.size()) throw std::invalid_argument("missing control character");
        // Upper-casing first makes \ca and \cA equal; both give 'A' - '@' = 1.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
        if (c < '@' || c > '_') throw std::invalid_argument("unrecognised control character");
        Code(static_cast<std::uint32_t>(c - '@'));
    }

    // One UTF-16 code unit: a high surrogate waits for its low half.
    void Unit(std::uint32_t unit) {
        if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            // Each half brings 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const std::uint32_t code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
            highSurrogate_ = 0;
            return AppendUtf8(out_, code);
        }
        // A second high surrogate in a row turns the first into U+FFFD and then waits in its
        // place.
        FlushSurrogate();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return;
        }
        // A low surrogate with no high one before it cannot be encoded and becomes U+FFFD.
        Code(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }

    void Code(std::uint32_t code) {
        FlushSurrogate();
        AppendUtf8(out_, code);
    }

    // Writes U+FFFD for a high surrogate whose partner did not come next. It must run before other
    // output is appended and at the end of the text, or the replacement would land out of order or
    // be lost.
    void FlushSurrogate() {
        if (!highSurrogate_) return;
        highSurrogate_ = 0;
        AppendUtf8(out_, 0xFFFD);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string out_;
    // Zero means none is waiting; real values start at 0xD800.
    std::uint32_t highSurrogate_ = 0;
};

} // namespace

std::string RegexUnescape(std::string_view text) { return Reader(text).Run(); }

} // namespace Star::Server
