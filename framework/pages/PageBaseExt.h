#pragma once

namespace OFramework::Page {

class PageBase;

class PageBaseExt {
public:
    static constexpr const char* ClickSoundPath = "Common/Audio/click";
    // The click sound every page plays on its buttons.
    static void PlayClickSFX(const PageBase* page);
};

} // namespace OFramework::Page
