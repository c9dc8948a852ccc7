#pragma once
#include <string>

namespace OFramework::Cfg {

// The languages the tables and fonts can be given in; the game plays in English data.
enum class SystemLanguage : int { English, Chinese, ChineseSimplified, ChineseTraditional, Japanese, Korean };

// The language's name as the asset names spell it ("English").
std::string LanguageName(SystemLanguage language);

} // namespace OFramework::Cfg
