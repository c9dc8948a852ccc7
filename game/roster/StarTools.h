#pragma once
// The texts every page shows for money and cash, and the countdown texts.
//
// Money is shown with the Chinese units 万 (10^4) and 亿 (10^8), then with letter units: a for
// 10^11, b for 10^14 and each next letter 1000 times more up to z, then two letters (aa = 10^89
// … zz); from 2118 digits on the text is "999+zz". Two digits follow the point, dropped rather
// than rounded, and trailing zeros go: 12000 is "1.2万", 10000 is "1万". Cash is counted in fen
// and shown in yuan with two decimals ("1.50"), whole yuan without them ("1"); from 100000 yuan
// on it is shown as money ("10万"). A leading minus sign is kept in front of the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bigint/BigInteger.h"

namespace Star {

class StarTools {
public:
    // The letter units; a is the first unit after 亿.
    static constexpr std::string_view unit = "abcdefghijklmnopqrstuvwxyz";

    static std::string ToMoneyShowStr(const Engine::BigInteger& bi);
    static std::string ToMoneyShowStr(std::string_view content);
    // Amounts in fen.
    static std::string ToCashShowStr(const Engine::BigInteger& bi);
    static std::string ToCashShowStr(std::int32_t bi);
    static std::string ToCashShowStr(std::string_view content);

    // `bigStr` is the decimal text of an amount of money.
    static std::string Money2Str(std::string_view bigStr);
    // `str` is the decimal text of an amount in fen.
    static std::string Cash2Str(std::string_view str);

    // Milliseconds since 1970-01-01 00:00 UTC on the engine's wall clock.
    static double GetCurrentTimeStamp();
    // "1小时1分1秒", "2分5秒", "1小时": hours from an hour on, minutes and seconds only together and
    // from a minute of the remainder on; below a minute the text is empty.
    static std::string CovertCountDown2MinSec(std::int64_t value);

    // The one-letter unit at `count` modulo 26 (27 gives "b").
    static std::string GetUnitByOffsetCount(std::int32_t count);

private:
    // `content` without its last `discardCount` digits, then a point and the next `retainCount`
    // digits, trailing zeros dropped (all of them: no point).
    static std::string DiscardNumber(std::string_view content, std::size_t discardCount, std::size_t retainCount);
    static std::string UnsignedMoney2Str(std::string_view digits);
    static std::string UnsignedCash2Str(std::string_view digits);
};

} // namespace Star
