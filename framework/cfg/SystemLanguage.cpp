/*
 * Turns a language into the fixed spelling that LanguageFont appends to its folder path, so
 * editing a string here changes which folder is loaded.
 */
#include "framework/cfg/SystemLanguage.h"

namespace OFramework::Cfg {

std::string LanguageName(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    }
    // Reached for a number cast to the enumeration that names no member, such as 99.
    return "Unknown";
}

} // namespace OFramework::Cfg
