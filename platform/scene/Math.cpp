/*
 * Implements the colour, rectangle and matrix operations that are too long for the header. They
 * work on values alone and keep no state.
 */
#include "platform/scene/Math.h"

#include <algorithm>
#include <cstdio>
#include <numbers>

namespace Engine {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Six digits leave the fourth byte at 255, which is opaque.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = hi * 16 + lo;
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHex() const {
    // Clamping keeps a byte to two digits, so the text fits the buffer: '#', eight digits and the
    // terminator. 0.5 becomes 127.5 and rounds to 80 in hex.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
    return buffer;
}

Rect Rect::Intersect(const Rect& p, const Rect& q) {
    float x0 = std::max(p.xMin(), q.xMin()), y0 = std::max(p.yMin(), q.yMin());
    float x1 = std::min(p.xMax(), q.xMax()), y1 = std::min(p.yMax(), q.yMax());
    // Rectangles that merely share an edge pass this test and give a zero width or height below.
    if (x1 < x0 || y1 < y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The product applies `o` first, then this matrix.
Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Matrix2D Matrix2D::Inverse() const {
    float det = a * d - b * c;
    // The same limit as in IsInvertible, which tells this identity from a real inverse.
    if (std::fabs(det) <= 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Matrix2D Matrix2D::TRS(Vector2 t, float degrees, Vector2 s) {
    float radians = degrees * std::numbers::pi_v<float> / 180.f;
    float cs = std::cos(radians), sn = std::sin(radians);
    if (degrees == 0) cs = 1, sn = 0; // exact for the common case
    // A point is scaled, then rotated, then moved: 90 degrees and scale (2, 1) take (1, 0) to (0,
    // 2) plus t.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

} // namespace Engine
