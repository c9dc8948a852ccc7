/*
 * Groups a number's digits, choosing decimals by its fraction: 1234.5 keeps them even when
 * showFloatValue is false; 1234 obeys the flag.
 */
#include "framework/core/NumberUtil.h"

#include <cmath>

#include "platform/runtime/Format.h"

namespace OFramework {

std::string NumberUtil::GetNumberWithDot(float number, bool showFloatValue) {
    if (std::fmod(number, 1.0f) != 0) return Engine::Format("{0:N}", number);
    if (showFloatValue) return Engine::Format("{0:N2}", number);
    return Engine::Format("{0:N0}", std::floor(number));
}

} // namespace OFramework
