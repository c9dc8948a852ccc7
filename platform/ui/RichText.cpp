/*
 * Turns tagged text into plain text and coloured spans, then measures and lays it out with
 * estimated character widths. Parse fills parsed_ and spans_ from text_, and has to run after each
 * change of text_. Measuring, wrapping and drawing work on parsed_, so recognized tags take no
 * room. Lines wraps through BreakLines with Advance as the measure, and both the preferred height
 * and the mesh come from its result.
 */
#include "platform/ui/RichText.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layout.h"
#include "platform/scene/LayoutProperties.h"
#include "platform/scene/Node.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<RichText>("RichText");

// From U+1100 up a character counts as a full em, except U+FF61 to U+FFDC: at font size 20 that is
// 20 against 11 for the others.
bool IsWide(char32_t c) { return c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFFDC); }
} // namespace

void RichText::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Parse();
    SetVerticesDirty();
    SetLayoutDirty();
}

// Splits the text at its tags: colour tags open and close spans (nested ones stack); other
// known tags are dropped; anything else that looks like a tag stays text.
void RichText::Parse() {
    parsed_.clear();
    spans_.clear();
    // The bottom entry is the label's own colour and is never popped, so back() stays valid after
    // surplus closing tags.
    std::vector<Color> colors{GetColor()};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        parsed_.append(piece);
        // A dropped tag such as bold does not split a span: pieces of equal colour on both sides
        // of it merge.
        if (!spans_.empty() && spans_.back().color == colors.back()) spans_.back().text.append(piece);
        else spans_.push_back({std::string(piece), colors.back()});
    };
    size_t i = 0;
    while (i < text_.size()) {
        size_t open = richText ? text_.find('<', i) : std::string::npos;
        size_t close = open == std::string::npos ? std::string::npos : text_.find('>', open);
        if (close == std::string::npos) {
            append(std::string_view(text_).substr(i));
            break;
        }
        append(std::string_view(text_).substr(i, open - i));
        std::string tag = text_.substr(open + 1, close - open - 1);
        bool known = true;
        if (tag.rfind("color=", 0) == 0) {
            std::string value = tag.substr(6);
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            // The tag's alpha is scaled by the label's: 0.5 in a label at 0.5 gives 0.25. A value
            // that does not parse leaves the tag in the text.
            if (auto c = Color::FromHex(value)) colors.push_back(c->WithAlpha(c->a * GetColor().a));
            else known = false;
        } else if (tag == "/color") {
            if (colors.size() > 1) colors.pop_back();
        } else if (!(tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" || tag.rfind("size=", 0) == 0)) {
            known = false;
        }
        if (!known) append(std::string_view(text_).substr(open, close - open + 1));
        i = close + 1;
    }
}

float RichText::Advance(char32_t c) const { return fontSize * (IsWide(c) ? 1.f : 0.55f); }

float RichText::Width(const std::string& s) const {
    float w = 0;
    for (size_t i = 0; i < s.size();) w += Advance(NextUtf8Char(s, i));
    return w;
}

std::vector<std::string> RichText::Lines(float width) const {
    std::vector<std::string> lines;
    // A width of 0 turns wrapping off; the slack of 0.01 keeps rounding from breaking a line that
    // just fits.
    for (const TextLine& line : BreakLines(parsed_, enableWordWrapping ? width : 0, 0.01f, [this](char32_t c) { return Advance(c); })) {
        std::string& text = lines.emplace_back();
        for (auto [begin, end] : line.pieces) text.append(parsed_, begin, end - begin);
    }
    return lines;
}

float RichText::PreferredWidth() const {
    float widest = 0;
    size_t start = 0;
    while (start <= parsed_.size()) {
        size_t end = parsed_.find('\n', start);
        if (end == std::string::npos) end = parsed_.size();
        widest = std::max(widest, Width(parsed_.substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

float RichText::PreferredHeight() const {
    // Wraps at the current width, so the rectangle's width has to be settled before the height is
    // asked for.
    float width = enableWordWrapping ? GetNode().GetRect().width : 1e9f;
    return static_cast<float>(Lines(width).size()) * fontSize * 1.2f;
}

// Headless the label draws one quad per line where its glyphs would be; the renderer draws text.
void RichText::PopulateMesh(VertexHelper& mesh) {
    Rect r = GetNode().GetRect();
    auto lines = Lines(r.width);
    float lineHeight = fontSize * 1.2f;
    float total = lineHeight * static_cast<float>(lines.size());
    // Nine values in rows of three: 5 gives column 2 and row 1, so right and middle.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // The upper edge of the whole block: two lines of 12 centred on 0 start at 12, and their lower
    // edges lie at 0 and -12.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total / 2 : r.yMin() + total;
    for (size_t k = 0; k < lines.size(); ++k) {
        float w = Width(lines[k]);
        float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - w / 2 : r.xMax() - w;
        float y = top - lineHeight * static_cast<float>(k + 1);
        if (w > 0) mesh.AddQuad({x, y, w, lineHeight}, {0, 0, 1, 1}, GetColor());
    }
}

void RichText::Deserialize(const Json& p) {
    Graphic::Deserialize(p);
    LayoutProperties in(p, *this);
    in.Read("fontSize", fontSize);
    in.Read("wrap", enableWordWrapping);
    in.Read("richText", richText);
    in.Read("font", font);
    in.ReadEnum("alignment", alignment, {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"});
    in.Read("text", text_);
    // Comes last, since it needs richText and text_ as read above.
    Parse();
}

std::string RichText::Describe() const { return "Text \"" + parsed_ + "\""; }

} // namespace Engine
