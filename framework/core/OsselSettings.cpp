#include "framework/core/OsselSettings.h"

namespace OFramework {

bool OsselSettings::FromJsonText(std::string_view text, std::string& error) {
    (void)text;
    error = "not yet";
    return false;
}

} // namespace OFramework
