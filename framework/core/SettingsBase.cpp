#include "framework/core/SettingsBase.h"

namespace OFramework {

std::optional<std::string> SettingsBase::LoadText(const std::string& path) {
    (void)path;
    return std::nullopt;
}

} // namespace OFramework
