#pragma once
// Base of scene components that follow the language: OnObserverAwake when the object is made,
// then OnLanguageChanged with the current language at once and with every change, until the
// object is destroyed.
#include "framework/cfg/SystemLanguage.h"
#include "platform/scene/Component.h"

namespace OFramework::Cfg {

class LanguageObserver : public Engine::Component {
protected:
    virtual void OnObserverAwake() {}
    virtual void OnLanguageChanged(SystemLanguage language) { (void)language; }
    void Awake() override;
};

} // namespace OFramework::Cfg
