/*
 * Wraps each module call as a method object, sends it through the owner under the module's number,
 * and settles failures in one place.
 */
#include "sdk/vesko/ModuleController.h"

#include "sdk/vesko/VeskoSDK.h"

namespace Vesko {

ModuleController::ModuleController(VeskoSDK* owner, std::int32_t moduleName, const char* controllerName)
    : veskoSDK(owner), isAndroid(Engine::NativeChannel::IsPresent()), moduleName_(moduleName), controllerName_(controllerName) {}

std::optional<std::string> ModuleController::Send(const std::string& methodName, std::vector<Json> params) {
    // The owner clears this pointer when it ends, so a late call gets no answer instead of
    // reaching a dead object.
    if (!veskoSDK) return std::nullopt;
    return veskoSDK->CallAndroid(moduleName_, MethodObject(methodName, std::move(params)));
}

void ModuleController::Tell(const char* operation, const std::string& methodName, std::vector<Json> params) {
    // Guarded runs the lambda at once and at most once, so capturing by reference and moving
    // `params` are sound.
    Guarded(operation, [&] { Send(methodName, std::move(params)); });
}

std::string ModuleController::AskText(const char* operation, const std::string& methodName, std::vector<Json> params,
                                      const std::string& fallback) {
    // An empty answer is still an answer and is returned as it is; `fallback` stands in for an
    // absent one or an error.
    return Guarded(operation, fallback, [&] { return AnswerOr(Send(methodName, std::move(params)), fallback); });
}

void ModuleController::LogFailure(const char* operation, const std::string& what) const {
    Engine::Debug::LogError(std::string(controllerName_) + "." + operation + " error: " + what);
}

} // namespace Vesko
