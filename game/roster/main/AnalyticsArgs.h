#pragma once
// Argument records of analytics events beside the one every gameplay event carries
// (Data::Uid_Cash_starlevelArgs): each public field is sent as a parameter under its name.
#include <string>

#include "platform/json/JsonFields.h"

namespace Star {

struct UidArgs {
    std::string Uid;

    UidArgs() = default;
    explicit UidArgs(std::string uid) : Uid(std::move(uid)) {}
    STAR_JSON_FIELDS(UidArgs, Uid)
};

struct Uid_CashArgs {
    std::string Uid_Cash;

    Uid_CashArgs() = default;
    Uid_CashArgs(const std::string& uid, const std::string& cash) : Uid_Cash(uid + "_" + cash) {}
    STAR_JSON_FIELDS(Uid_CashArgs, Uid_Cash)
};

struct CommonAdArgs {
    std::string af_adrev_ad_type;
    std::string af_currency = "CNY";

    CommonAdArgs() = default;
    explicit CommonAdArgs(std::string adType) : af_adrev_ad_type(std::move(adType)) {}
    STAR_JSON_FIELDS(CommonAdArgs, af_adrev_ad_type, af_currency)
};

} // namespace Star
