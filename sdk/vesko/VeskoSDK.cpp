/*
 * Creates the four module controllers and carries messages between them and the Android side.
 * Outgoing calls are wrapped with a module number; incoming ones are parsed, matched by that
 * number and given to the module's Consume.
 */
#include "sdk/vesko/VeskoSDK.h"

#include <cmath>
#include <stdexcept>

#include "platform/runtime/Log.h"
#include "sdk/vesko/AdsController.h"
#include "sdk/vesko/AuthController.h"
#include "sdk/vesko/Common.h"
#include "sdk/vesko/MethodObject.h"
#include "sdk/vesko/StatsController.h"

namespace Vesko {

VeskoSDK* VeskoSDK::INSTANCE = nullptr;

VeskoSDK::VeskoSDK(std::string objectName) {
    Engine::Debug::Log("Vesko SDK init -> " + objectName);
    connectionAndroidChannel();
    ads = std::make_shared<AdsController>(this);
    stats = std::make_shared<StatsController>(this);
    auth = std::make_shared<AuthController>(this);
    common = std::make_shared<Common>(this);
    // The map holds plain pointers into the shared members, so those members must not be
    // reassigned afterwards.
    mModuleIntents[std::to_string(ModuleName::MODULE_ADS)] = ads.get();
    mModuleIntents[std::to_string(ModuleName::MODULE_STATIS)] = stats.get();
    mModuleIntents[std::to_string(ModuleName::MODULE_AUTH)] = auth.get();
    mModuleIntents[std::to_string(ModuleName::MODULE_TOOL)] = common.get();
    // Published last, so code that finds INSTANCE also finds all modules registered.
    INSTANCE = this;
}

VeskoSDK::~VeskoSDK() {
    if (INSTANCE == this) INSTANCE = nullptr;
    // Controllers can outlive this object through shared pointers held elsewhere; clearing their
    // back pointers keeps them from reaching a destroyed SDK.
    ads->veskoSDK = stats->veskoSDK = auth->veskoSDK = common->veskoSDK = nullptr;
}

std::optional<std::string> VeskoSDK::CallAndroid(std::int32_t moduleName, const Json& json) {
    Json message;
    message[MODULE_NAME_FIELD] = moduleName;
    message[MODULE_CALL_METHOD_DATA] = json;
    return CallAndroid(Engine::ToJsonText(message));
}

void VeskoSDK::OnReceiveAndroidCall(const std::string& json) {
    Json message = ParseText(json);
    auto module = message.at(MODULE_NAME_FIELD);
    if (!module.is_number()) throw std::runtime_error("module_name is not a number");
    // Checked before the cast, since converting a double beyond the integer's range is undefined;
    // the negated comparison also rejects NaN. A module sent as 1.0 ends up as "1", just like the
    // integer 1.
    if (module.is_number_float() && !(std::fabs(module.get<double>()) < 1e15)) throw std::runtime_error("module_name is out of range");
    auto name = std::to_string(module.is_number_float() ? static_cast<std::int64_t>(module.get<double>()) : module.get<std::int64_t>());
    auto it = mModuleIntents.find(name);
    if (it == mModuleIntents.end()) throw std::runtime_error("no module " + name);
    it->second->Consume(message.at(MODULE_CALL_METHOD_DATA));
}

} // namespace Vesko
