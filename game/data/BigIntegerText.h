#pragma once
// A big integer as the records keep it: its decimal text ("_money": "1234"). Reading takes a
// JSON string holding an integer (or nothing), and also a whole JSON number, as an older or
// hand-edited file may hold; anything else cannot be read. It is always written as a string.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bigint/BigInteger.h"
#include "platform/json/JsonFields.h"

namespace Star::Data {

struct BigIntegerText {
    std::string text;

    bool operator==(const BigIntegerText&) const = default;
};

template <Engine::JsonFields::JsonType J>
void to_json(J& j, const BigIntegerText& value) {
    j = value.text;
}

template <Engine::JsonFields::JsonType J>
void from_json(const J& j, BigIntegerText& value) {
    if (j.is_string()) {
        const auto& text = j.template get_ref<const typename J::string_t&>();
        Engine::BigInteger parsed;
        if (!text.empty() && !Engine::BigInteger::TryParse(text, parsed)) throw std::invalid_argument("no integer text");
        value.text = text;
    } else if (j.is_number_unsigned()) {
        value.text = std::to_string(j.template get<std::uint64_t>());
    } else if (j.is_number_integer()) {
        value.text = std::to_string(j.template get<std::int64_t>());
    } else if (j.is_number_float() && std::isfinite(j.template get<double>()) &&
               std::trunc(j.template get<double>()) == j.template get<double>()) {
        // Past 2^64 a JSON number arrives as a double: its exact value, digit for digit.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", j.template get<double>());
        value.text = digits;
    } else {
        throw std::invalid_argument("no integer");
    }
}

} // namespace Star::Data
