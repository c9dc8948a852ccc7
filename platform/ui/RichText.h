#pragma once
// The rich-text label: content with <color=#rrggbb> spans (also <b>, <i>, <size=..>, whose
// tags are taken out of the plain text), size, colour, alignment and word wrapping. Headless it
// measures text with fixed advances (full-width characters one em, others 0.55 em, lines
// 1.2 em), which the layout groups and size fitters use; the renderer measures with real glyphs.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/LineBreaking.h"

namespace Engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextSpan {
    std::string text;
    Color color;
};

class RichText : public Graphic {
public:
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::Center;
    bool enableWordWrapping = true;
    bool richText = true;
    std::string font; // a font asset path; empty for the default font

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    // The text without its tags.
    const std::string& GetParsedText() const { return parsed_; }
    // Runs of one colour, in order; their texts joined are the parsed text.
    const std::vector<TextSpan>& Spans() const { return spans_; }
    // The lines the text breaks into at that width (no limit when wrapping is off or the width
    // is not positive), where the renderer breaks them.
    std::vector<std::string> Lines(float width) const;

    float PreferredWidth() const override;
    float PreferredHeight() const override;

    void Deserialize(const Json& properties) override;
    std::string Describe() const override;

protected:
    void PopulateMesh(VertexHelper& mesh) override;
    void OnColorChanged() override { Parse(); }

private:
    void Parse();
    float Advance(char32_t c) const;
    float Width(const std::string& utf8) const;

    std::string text_;
    std::string parsed_;
    std::vector<TextSpan> spans_;
};

} // namespace Engine
