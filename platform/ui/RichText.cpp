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

bool IsWide(char32_t c) { return c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFFDC); }
} // namespace

// Decodes one UTF-8 character at `i`, moving `i` past it; bad bytes read as U+FFFD.
char32_t NextUtf8Char(const std::string& s, size_t& i) {
    unsigned char c = s[i++];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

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
    std::vector<Color> colors{GetColor()};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        parsed_.append(piece);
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

// Greedy breaking: at explicit line breaks, and where the next character would pass `width`
// (after the last space of the line when there is one, so words stay whole).
std::vector<std::string> RichText::Lines(float width) const {
    std::vector<std::string> lines;
    std::string line;
    float lineWidth = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < parsed_.size();) {
        size_t start = i;
        char32_t c = NextUtf8Char(parsed_, i);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float advance = Advance(c);
        if (enableWordWrapping && !line.empty() && lineWidth + advance > width + 0.01f) {
            if (lastSpace != std::string::npos && c != ' ') {
                std::string rest = line.substr(lastSpace + 1);
                line.resize(lastSpace);
                lines.push_back(line);
                line = rest;
                lineWidth = Width(line);
            } else {
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
            }
            lastSpace = std::string::npos;
            if (c == ' ') continue;
        }
        if (c == ' ') lastSpace = line.size();
        line.append(parsed_, start, i - start);
        lineWidth += advance;
    }
    lines.push_back(line);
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
    float width = enableWordWrapping ? GetNode().GetRect().width : 1e9f;
    return static_cast<float>(Lines(width).size()) * fontSize * 1.2f;
}

// Headless the label draws one quad per line where its glyphs would be; the renderer draws text.
void RichText::PopulateMesh(VertexHelper& mesh) {
    Rect r = GetNode().GetRect();
    auto lines = Lines(r.width);
    float lineHeight = fontSize * 1.2f;
    float total = lineHeight * static_cast<float>(lines.size());
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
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
    Parse();
}

std::string RichText::Describe() const { return "Text \"" + parsed_ + "\""; }

} // namespace Engine
