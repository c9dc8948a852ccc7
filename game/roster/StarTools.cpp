/*
 * Turns amounts into short display texts, working on decimal strings so that numbers of any length
 * fit. The public calls pass through Signed, which sets a minus sign aside, and the unsigned
 * helpers then choose a unit by digit count and let DiscardNumber cut the digits. Cash is counted
 * in fen and joins the money format once the yuan part is long enough. The rest are small helpers
 * for units and time.
 */
#include "game/roster/StarTools.h"

#include "platform/runtime/Time.h"

namespace Star {

namespace {

// The first digit count of each range; beyond 11 digits the letter units take over.
constexpr std::size_t kWanDigits = 5;
constexpr std::size_t kYiDigits = 9;
constexpr std::size_t kLetterDigits = 12;
constexpr std::size_t kUnitCount = StarTools::unit.size();
constexpr std::string_view kBeyondLastUnit = "999+zz";

// Calls `format` with the digits after a leading minus sign and puts the sign back.
template <class Format>
std::string Signed(std::string_view text, Format format) {
    // The helpers choose by digit count, so a minus sign left in would count as a digit: "-12345"
    // becomes "-1.23万".
    if (!text.empty() && text.front() == '-') return std::string(1, '-').append(format(text.substr(1)));
    return format(text);
}

} // namespace

std::string StarTools::ToMoneyShowStr(const Engine::BigInteger& bi) { return Money2Str(bi.ToString()); }
std::string StarTools::ToMoneyShowStr(std::string_view content) { return Money2Str(content); }
std::string StarTools::ToCashShowStr(const Engine::BigInteger& bi) { return Cash2Str(bi.ToString()); }
std::string StarTools::ToCashShowStr(std::int32_t bi) { return Cash2Str(std::to_string(bi)); }
std::string StarTools::ToCashShowStr(std::string_view content) { return Cash2Str(content); }

std::string StarTools::Money2Str(std::string_view bigStr) {
    return Signed(bigStr, [](std::string_view digits) { return UnsignedMoney2Str(digits); });
}

std::string StarTools::Cash2Str(std::string_view str) {
    return Signed(str, [](std::string_view digits) { return UnsignedCash2Str(digits); });
}

// Expects digits only, without sign or leading zeros, since the length alone picks the unit.
// "1234" stays as it is, "12345" gives "1.23万" and "123456789" gives "1.23亿".
std::string StarTools::UnsignedMoney2Str(std::string_view digits) {
    const std::size_t n = digits.size();
    if (n < kWanDigits) return std::string(digits);
    if (n < kYiDigits) return DiscardNumber(digits, 4, 2).append("万");
    if (n < kLetterDigits) return DiscardNumber(digits, 8, 2).append("亿");
    // Each letter covers three digits: the k-th unit starts at 12 + 3k digits.
    const std::size_t k = (n - kLetterDigits) / 3;
    // Leaves one to three digits before the point: 12 digits give k = 0 and drop 11, keeping one;
    // 14 digits still have k = 0 and keep three; 15 digits move to k = 1 and keep one again.
    const std::size_t discard = 3 * k + 11;
    if (k < kUnitCount) return DiscardNumber(digits, discard, 2).append(1, unit[k]);
    // Past the single letters, units are pairs: k = kUnitCount gives first = 0 and a second index
    // of 0, the first letter twice.
    const std::size_t first = k / kUnitCount - 1;
    // The pairs are used up too, so a fixed text stands in for the amount.
    if (first >= kUnitCount) return std::string(kBeyondLastUnit);
    return DiscardNumber(digits, discard, 2).append(1, unit[first]).append(1, unit[k % kUnitCount]);
}

// The last two digits are the fen: "5" gives "0.05", "50" gives "0.50", "12345" gives "123.45" and
// "12300" gives "123".
std::string StarTools::UnsignedCash2Str(std::string_view digits) {
    switch (digits.size()) {
    case 0: return "0";
    case 1: return std::string("0.0").append(digits);
    case 2: return std::string("0.").append(digits);
    default: break;
    }
    const std::string_view yuan = digits.substr(0, digits.size() - 2);
    const std::string_view fen = digits.substr(digits.size() - 2);
    // From six yuan digits on, the short form is used: "12345678" fen is 123456 yuan and shows as
    // "12.34万".
    if (yuan.size() >= 6) return UnsignedMoney2Str(yuan); // the fen no longer show
    if (fen == "00") return std::string(yuan);
    return std::string(yuan).append(".").append(fen);
}

// Moves the decimal point left by `discardCount` digits and keeps up to `retainCount` decimals,
// cut and not rounded: "19999" with 4 and 2 gives "1.99". Trailing zeros go, so "12000" gives
// "1.2" and "10050" gives "1". The content must be longer than `discardCount`, or the unsigned
// subtraction wraps; the callers' digit ranges ensure it.
std::string StarTools::DiscardNumber(std::string_view content, std::size_t discardCount, std::size_t retainCount) {
    const std::string_view head = content.substr(0, content.size() - discardCount);
    std::string_view tail = content.substr(head.size(), retainCount);
    while (!tail.empty() && tail.back() == '0') tail.remove_suffix(1);
    if (tail.empty()) return std::string(head);
    return std::string(head).append(".").append(tail);
}

std::string StarTools::GetUnitByOffsetCount(std::int32_t count) {
    const auto size = static_cast<std::int32_t>(kUnitCount);
    // The remainder of a negative count is negative in C++, so the size is added before the second
    // remainder: -1 gives the last letter.
    return std::string(1, unit[static_cast<std::size_t>((count % size + size) % size)]);
}

double StarTools::GetCurrentTimeStamp() { return static_cast<double>(Engine::Time::UtcNowMilliseconds()); }

// Takes seconds: 3725 is one hour with 125 left and gives "1小时2分5秒"; 7200 gives "2小时".
std::string StarTools::CovertCountDown2MinSec(std::int64_t value) {
    const std::int64_t hours = value / 3600;
    const std::int64_t rest = value - 3600 * hours;
    std::string text;
    if (value >= 3600) text.append(std::to_string(hours)).append("小时");
    if (rest >= 60) text.append(std::to_string(rest / 60)).append("分").append(std::to_string(rest % 60)).append("秒");
    return text;
}

} // namespace Star
