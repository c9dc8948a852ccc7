/*
 * Runs a component's own setup before subscribing it to the language, because the first callback
 * can arrive during Subscribe.
 */
#include "framework/cfg/LanguageObserver.h"

#include "framework/cfg/CfgManager.h"

namespace OFramework::Cfg {

void LanguageObserver::Awake() {
    OnObserverAwake();
    CfgManager::Require()
        .Language()
        .Subscribe([this](const SystemLanguage& language) { OnLanguageChanged(language); })
        .AddTo(GetCancellationTokenOnDestroy());
}

} // namespace OFramework::Cfg
