#pragma once
// Greedy line breaking shared by the headless label metrics and the renderer's text layout, so
// both break a text at the same places.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// One laid-out line: byte ranges of the text with their widths in pixels.
struct TextLine {
    std::vector<std::pair<size_t, size_t>> pieces; // [begin, end) of each character
    float width = 0;
};

// Breaks UTF-8 text at explicit line breaks and, with a positive `wrapWidth`, where the next
// character would pass it by more than `slack`: after the line's last space when there is one,
// so words stay whole, else between characters (CJK text breaks anywhere). Spaces at a break
// are dropped. Closing punctuation never starts a line: it stays on the line before, even past
// the width; an opening bracket never ends one: it moves down with what it opens. `advance`
// measures one character.
std::vector<TextLine> BreakLines(const std::string& text, float wrapWidth, float slack,
                                 const std::function<float(char32_t)>& advance);

// Characters that may not start a line (closing punctuation) and that may not end one
// (opening brackets).
bool IsLineStartForbidden(char32_t c);
bool IsLineEndForbidden(char32_t c);

// Decodes one UTF-8 character at `i`, moving `i` past it; bad bytes read as U+FFFD.
char32_t NextUtf8Char(const std::string& text, size_t& i);

} // namespace Engine
