/*
 * Breaks text into lines in one greedy pass that decodes, measures and places a character at a
 * time. BreakLines keeps the open line as glyphs; finish turns its front part into a TextLine and
 * leaves the rest to start the next. The punctuation tests shift a break away from where the width
 * ran out.
 */
#include "platform/ui/LineBreaking.h"

#include <algorithm>
#include <string_view>

namespace Engine {
namespace {

bool Contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

} // namespace

bool IsLineStartForbidden(char32_t c) {
    return Contains(U"、，。．！？：；）」』】》〉〕］｝”’…‥％·・"
                    U",.!?:;)]}%",
                    c);
}

bool IsLineEndForbidden(char32_t c) { return Contains(U"（「『【《〈〔［｛“‘([{", c); }

char32_t NextUtf8Char(const std::string& s, size_t& i) {
    unsigned char c = s[i++];
    // For the bytes E4 B8 AD, E4 >> 4 is 14, so two bytes follow; the mask 0x3F >> 2 keeps 4 of
    // the lead byte, and six bits from each follower give U+4E2D.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A byte that does not continue the sequence stays unread, so decoding resumes on it.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::vector<TextLine> BreakLines(const std::string& text, float wrapWidth, float slack,
                                 const std::function<float(char32_t)>& advance) {
    struct Glyph {
        size_t begin, end;
        float width;
        char32_t c;
    };
    std::vector<TextLine> lines;
    std::vector<Glyph> line;
    float width = 0;
    size_t lastSpace = std::string::npos;
    // Ends a line with the first `count` glyphs; the rest (less `drop` of them) begin the next.
    auto finish = [&](size_t count, size_t drop = 0) {
        TextLine out;
        for (size_t k = 0; k < count; ++k) {
            out.pieces.emplace_back(line[k].begin, line[k].end);
            out.width += line[k].width;
        }
        lines.push_back(std::move(out));
        line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), count + drop)));
        width = 0;
        for (auto& g : line) width += g.width;
        lastSpace = std::string::npos;
    };
    for (size_t i = 0; i < text.size();) {
        size_t begin = i;
        char32_t c = NextUtf8Char(text, i);
        if (c == '\n') {
            finish(line.size());
            continue;
        }
        Glyph glyph{begin, i, advance(c), c};
        bool space = c == ' ';
        // An empty line takes a character of any width, so no empty line is put before it.
        if (wrapWidth > 0 && !line.empty() && width + glyph.width > wrapWidth + slack) {
            bool wordBreak = lastSpace != std::string::npos && !space;
            // Where `c` would begin the next line, closing punctuation hangs at the end of this
            // one instead.
            if (!space && IsLineStartForbidden(c) && (!wordBreak || lastSpace + 1 == line.size())) {
                line.push_back(glyph);
                width += glyph.width;
                continue;
            }
            if (wordBreak) {
                // With unit widths, wrap width 4 and no slack, "ab cd" overflows at d: "ab" is
                // finished, the space dropped and c carried over.
                finish(lastSpace, 1);
            } else {
                // Opening brackets at the end go down with what they open, unless nothing else
                // would stay on the line.
                size_t keep = line.size();
                while (!space && keep > 0 && IsLineEndForbidden(line[keep - 1].c)) --keep;
                finish(keep == 0 ? line.size() : keep);
            }
            if (space) continue;
        }
        if (space) lastSpace = line.size();
        line.push_back(glyph);
        width += glyph.width;
    }
    // Runs even when the line is empty, so empty text gives one line and a trailing line break
    // adds an empty one.
    finish(line.size());
    return lines;
}

} // namespace Engine
