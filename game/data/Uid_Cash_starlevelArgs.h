#pragma once
// The argument record every gameplay analytics event carries: "uid:cash:starLevel", sent as
// one parameter under the field's name.
#include <cstdint>
#include <string>

#include "platform/json/JsonFields.h"

namespace Star::Data {

struct Uid_Cash_starlevelArgs {
    Uid_Cash_starlevelArgs() = default;
    Uid_Cash_starlevelArgs(std::int32_t uid, std::int32_t cash, std::int32_t starLevel)
        : Uid_Cash_starlevel(std::to_string(uid) + ":" + std::to_string(cash) + ":" + std::to_string(starLevel)) {}

    std::string Uid_Cash_starlevel;
    STAR_JSON_FIELDS(Uid_Cash_starlevelArgs, Uid_Cash_starlevel)
};

} // namespace Star::Data
