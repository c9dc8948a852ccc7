#pragma once
#include <string>

namespace OFramework {

class NumberUtil {
public:
    // 1234.5 → "1,234.50"; 1234 → "1,234.00" when showFloatValue, else "1,234".
    static std::string GetNumberWithDot(float number, bool showFloatValue);
};

} // namespace OFramework
