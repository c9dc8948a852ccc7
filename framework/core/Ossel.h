/*
 * Gathers the framework's entry points and the small templates that adapt some of them to a
 * caller's types. Such a template packs its values into Arguments or supplies a type test, hands
 * them to a non-template function, and where a type was asked for, casts the result to it. The
 * facade keeps no data of its own: state lives in FrameworkScope and in the managers, so start-up
 * must have created a manager before its calls are used. Manager classes are forward-declared, so
 * code that works on a returned manager needs that manager's own header.
 */
#pragma once
// The framework's facade: one static entry to every manager. Each member forwards to its
// manager's Instance; a call to a manager that was never created fails at once with a
// NullReferenceException. Families are defined beside their managers (framework/events,
// framework/timers, ...), so this header stays light.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/core/Arguments.h"
#include "framework/core/Delegate.h"
#include "framework/core/IManager.h"
#include "framework/core/SettingsBase.h"
#include "framework/pages/E_PageLayer.h"
#include "framework/pages/PageOpen.h"
#include "framework/res/TypedAssets.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Observable.h"
#include "platform/runtime/Task.h"
#include "platform/scene/SceneManager.h"

namespace Engine {
class Asset;
class Camera;
class Canvas;
class LayoutAsset;
class Node;
} // namespace Engine

namespace OFramework {

class OsselSettings;
namespace Event {
class EventArguments;
class EventManager;
} // namespace Event
namespace Timers {
class Timer;
class TimerInfo;
class TimerManager;
} // namespace Timers
namespace Audio {
class AudioManager;
}
namespace Cfg {
class CfgBase;
class CfgManager;
// The fixed underlying type makes this a complete type, so it can be named and passed by value
// here without its enumerators. The type must match the one in the full definition.
enum class SystemLanguage : int;
} // namespace Cfg
namespace Page {
class PageManager;
}
namespace Res {
class NetResManager;
class ResManagerBase;
} // namespace Res
namespace SdkBridge {
class SdkBridgeManager;
class EventObject;
// Declared only, which is enough for references and for naming std::optional of it in a signature.
// A caller that builds or reads such a value needs the full definition.
struct AdSettings;
struct AdsStateMessage;
struct AdListenerToken;
enum class BridgeAdType : std::int32_t;
enum class EventPlatform : std::int32_t;
} // namespace SdkBridge

class Ossel {
public:
    // ---- Start-up and settings ------------------------------------------------------------
    // Runs once, from the engine's start-up hook before the first scene loads.
    static void Initialize();
    // Still false while the managers are being constructed and initialised, because the flag is
    // set after InitializeManagers returns. A manager's own Initialize therefore cannot use it to
    // learn whether the other managers exist.
    static bool IsInitilized();
    // Constructs every manager named in the settings (otherManagers in order, then resManager),
    // then initialises them in the same order.
    static void InitializeManagers();
    // Makes the manager of that full type name; logs and answers null when it cannot.
    static IManager* CreateManager(const std::string& typeName);
    // The main settings asset, loaded on first use (null while it cannot be loaded).
    static std::shared_ptr<OsselSettings> Settings();
    template <class T>
    static std::shared_ptr<T> GetSettings() {
        // Goes straight to SettingsBase and does not touch the pointer kept in FrameworkScope;
        // Settings() is the call that keeps the main asset there.
        return SettingsBase::GetSettings<T>();
    }

    // ---- Saved data -----------------------------------------------------------------------
    // A new record of type T filled from its file.
    template <class T>
    static std::shared_ptr<T> LoadData() {
        // T needs a public parameterless constructor and a LoadData member. Two calls give two
        // separate records, so a change to one does not show in the other. Anything LoadData
        // returns is dropped, so the result is non-null whenever the call returns.
        auto data = std::make_shared<T>();
        data->LoadData();
        return data;
    }

    // ---- Events ---------------------------------------------------------------------------
    using EventHandler = Delegate<void(const Event::EventArguments&)>;
    using AsyncEventHandler = Delegate<Engine::Task<void>(Event::EventArguments)>;

    static Event::EventManager* EventMgr();
    // The dispatcher's name comes last here, after target, while the PublishEventOn calls take it
    // first. To name a dispatcher without a target, pass nullptr in between.
    static void RegisterEvent(const std::string& key, EventHandler callback, const void* target = nullptr,
                              const std::string& dispatcherName = "");
    static void RegisterEvent(const std::vector<std::string>& keys, EventHandler callback,
                              const void* target = nullptr, const std::string& dispatcherName = "");
    // Takes the callback itself, not a target, so a caller that wants to remove one handler keeps
    // the delegate it registered. UnregisterAllEvents needs only the target.
    static void UnregisterEvent(const std::string& key, const EventHandler& callback,
                                const std::string& dispatcherName = "");
    static void UnregisterAllEvents(const void* target);
    // Async handlers take their EventArguments by value where the plain ones take a reference: the
    // task can outlive the publishing call, so it must own what it reads. They have their own
    // unregister calls, since the two delegate types differ.
    static void RegisterAsyncEvent(const std::string& key, AsyncEventHandler callback, const void* target = nullptr,
                                   const std::string& dispatcherName = "");
    static void RegisterAsyncEvent(const std::vector<std::string>& keys, AsyncEventHandler callback,
                                   const void* target = nullptr, const std::string& dispatcherName = "");
    static void UnregisterAsyncEvent(const std::string& key, const AsyncEventHandler& callback,
                                     const std::string& dispatcherName = "");
    static void UnregisterAllAsyncEvents(const void* target);
    static void UnregisterAll(const void* target);

    // Everything after the key is data: PublishEvent("score", 5, true) packs two values, and a
    // dispatcher's name put there would be published as a third. Use PublishEventOn to choose the
    // dispatcher.
    template <class... V>
    static void PublishEvent(const std::string& key, V&&... values) {
        PublishEventValues("", key, Arguments::Of(std::forward<V>(values)...));
    }
    // The handlers' work is represented by the returned task, so a caller that needs it finished
    // awaits the task instead of dropping it.
    template <class... V>
    static Engine::Task<void> PublishAsyncEvent(const std::string& key, V&&... values) {
        return PublishAsyncEventValues("", key, Arguments::Of(std::forward<V>(values)...));
    }
    template <class... V>
    static void PublishEventOn(const std::string& dispatcherName, const std::string& key, V&&... values) {
        PublishEventValues(dispatcherName, key, Arguments::Of(std::forward<V>(values)...));
    }
    template <class... V>
    static Engine::Task<void> PublishAsyncEventOn(const std::string& dispatcherName, const std::string& key,
                                                  V&&... values) {
        return PublishAsyncEventValues(dispatcherName, key, Arguments::Of(std::forward<V>(values)...));
    }

    // The arguments of the next publication of eventKey on the dispatcher, polled once per frame
    // at playerLoopTiming. There is no time-out; destroying the task withdraws the wait.
    static Engine::Task<Event::EventArguments> WaitForEventPublish(
        const std::string& eventKey, Engine::PlayerLoopTiming playerLoopTiming = Engine::PlayerLoopTiming::Update,
        const std::string& dispatcherName = "");
    static Engine::Task<Event::EventArguments> WaitForAsyncEventPublish(
        const std::string& eventKey, Engine::PlayerLoopTiming playerLoopTiming = Engine::PlayerLoopTiming::Update,
        const std::string& dispatcherName = "");

    // The single-use waiter behind WaitForEventPublish.
    class SingleEventDelegater;

    // ---- Timers ---------------------------------------------------------------------------
    // Every call takes the timer's name last ("default"), interval calls a count before it
    // (-1: unlimited). Bind an entry to its owner with ->AddTo(owner token).
    using IntervalCallback = std::function<void(int)>;
    using FrameCallback = std::function<void(float)>;
    using TimerEntry = std::shared_ptr<Timers::TimerInfo>;

    static Timers::TimerManager* TimerMgr();
    static Timers::Timer* GetTimer(const std::string& timerName = "default");
    // The second argument tells the overloads apart: Interval(2.0f, callback, 3) has no delay,
    // while Interval(2.0f, 0.5f, callback, 3) gives a delay of 0.5 before the callback. The count
    // follows the callback in both.
    static TimerEntry Interval(float seconds, IntervalCallback onInterval, int count = -1,
                               const std::string& timerName = "default");
    static TimerEntry Interval(float seconds, float delay, IntervalCallback onInterval, int count = -1,
                               const std::string& timerName = "default");
    static TimerEntry Interval(Engine::TimeSpan interval, IntervalCallback onInterval, int count = -1,
                               const std::string& timerName = "default");
    static TimerEntry Interval(Engine::TimeSpan interval, Engine::TimeSpan delay, IntervalCallback onInterval,
                               int count = -1, const std::string& timerName = "default");
    // Unlike Interval, the leading number is a delay and not a period, and the callback receives a
    // float instead of an int.
    static TimerEntry IntervalFrame(float delay, FrameCallback onInterval, int count = -1,
                                    const std::string& timerName = "default");
    static TimerEntry IntervalFrame(Engine::TimeSpan delay, FrameCallback onInterval, int count = -1,
                                    const std::string& timerName = "default");
    // Gives back a timer entry that can be bound to an owner. DelayTask gives a task to await
    // instead, so AddTo does not apply to it.
    static TimerEntry Delay(float seconds, std::function<void()> onDelay, const std::string& timerName = "default");
    static TimerEntry Delay(Engine::TimeSpan delay, std::function<void()> onDelay,
                            const std::string& timerName = "default");
    static Engine::Task<void> DelayTask(float seconds, const std::string& timerName = "default");
    static Engine::Task<void> DelayTask(Engine::TimeSpan delay, const std::string& timerName = "default");

    // ---- Pages (framework/pages/OsselPages.cpp) --------------------------------------------
    // The typed opens yield the page as T (null when it is not one); the untyped async opens
    // yield nothing, the untyped sync ones the PageBase. Values become the page's Arguments.
    static Page::PageManager* PageMgr();
    static Engine::Camera* UICamera();
    // Opens without a parent. A node passed after the path becomes one of the page's values, not
    // its parent; OpenChildPageAsync is the call that takes a parent.
    template <class T = void, class... V>
    static auto OpenPageAsync(const std::string& pagePath, V&&... values) {
        return OpenChildPageAsync<T>(pagePath, nullptr, std::forward<V>(values)...);
    }
    template <class T = void, class... V>
    static auto OpenChildPageAsync(const std::string& pagePath, Engine::Node* pageParent, V&&... values) {
        using P = std::conditional_t<std::is_void_v<T>, Page::PageBase, T>;
        // The opener is not a template, so the wanted type travels as the test IsPageOf<P>. With T
        // left as void, P is PageBase and WithoutResult drops the page; with a real T, AsPage<T>
        // converts it. The return type is auto because the two branches give different tasks.
        auto open = OpenPageTask(pagePath, pageParent, Arguments::Of(std::forward<V>(values)...), &Page::IsPageOf<P>);
        if constexpr (std::is_void_v<T>) return Page::WithoutResult(std::move(open));
        else return Page::AsPage<T>(std::move(open));
    }
    template <class... V>
    static void OpenPageAsyncForget(const std::string& pagePath, V&&... values) {
        OpenPageForget(pagePath, nullptr, Arguments::Of(std::forward<V>(values)...));
    }
    // No page type can be given and nothing is returned, so the caller learns neither when the
    // page has opened nor whether it did.
    template <class... V>
    static void OpenChildPageAsyncForget(const std::string& pagePath, Engine::Node* pageParent, V&&... values) {
        OpenPageForget(pagePath, pageParent, Arguments::Of(std::forward<V>(values)...));
    }
    // T defaults to PageBase and not to void as in the async opens, because a synchronous call
    // returns a pointer in every case.
    template <class T = Page::PageBase, class... V>
    static T* OpenPageSync(const std::string& pagePath, V&&... values) {
        return OpenChildPageSync<T>(pagePath, nullptr, std::forward<V>(values)...);
    }
    template <class T = Page::PageBase, class... V>
    static T* OpenChildPageSync(const std::string& pagePath, Engine::Node* pageParent, V&&... values) {
        return Page::PageAs<T>(
            OpenPageNow(pagePath, pageParent, Arguments::Of(std::forward<V>(values)...), &Page::IsPageOf<T>));
    }
    // Takes a template already in hand instead of a path; the type of the first argument picks the
    // overload. The values and the page test are handled as in the path form.
    template <class T = Page::PageBase, class... V>
    static T* OpenPageSync(const std::shared_ptr<const Engine::LayoutAsset>& pageTemplate, V&&... values) {
        return OpenChildPageSync<T>(pageTemplate, nullptr, std::forward<V>(values)...);
    }
    template <class T = Page::PageBase, class... V>
    static T* OpenChildPageSync(const std::shared_ptr<const Engine::LayoutAsset>& pageTemplate, Engine::Node* pageParent,
                                V&&... values) {
        return Page::PageAs<T>(
            OpenPageNow(pageTemplate, pageParent, Arguments::Of(std::forward<V>(values)...), &Page::IsPageOf<T>));
    }
    static Page::PageBase* FindPage(const std::string& name);
    static Engine::Canvas* GetCanvas(Page::E_PageLayer layer);

    // ---- Audio (framework/audio/OsselAudio.cpp) --------------------------------------------
    static Audio::AudioManager* AudioMgr();
    // Music loops unless the caller passes false; the ambience and sound calls offer no such
    // choice.
    static void PlayMusic(const std::string& path, bool loop = true);
    static void StopMusic();
    static void PlayAmbience(const std::string& path);
    static void PlaySound(const std::string& path);

    // ---- Configuration (framework/cfg/OsselCfg.cpp) ----------------------------------------
    static Cfg::CfgManager* CfgMgr();
    // Returned by reference, so a caller that observes or changes the language works on the shared
    // value and not on a copy.
    static Engine::ObservableValue<Cfg::SystemLanguage>& Language();
    // The table of class T, loaded on first use; null when its asset is missing.
    template <class T>
    static std::shared_ptr<T> GetCfg() {
        // The cast is not checked at run time. It relies on the two names leading to an object
        // made by this T's factory, so two table classes must not share them. A null result stays
        // null through the cast.
        return std::static_pointer_cast<T>(
            GetCfgOf(T::kClassName, T::kFullName, [] { return std::shared_ptr<Cfg::CfgBase>(std::make_shared<T>()); }));
    }
    static void ClearAll();

    // ---- Resources (framework/res/OsselRes.cpp) --------------------------------------------
    using AssetPtr = Res::AssetPtr;
    static Res::ResManagerBase* ResMgr();
    static Res::NetResManager* NetResMgr();
    static AssetPtr LoadSync(const std::string& path);
    template <class T>
    static std::shared_ptr<T> LoadSync(const std::string& path) {
        // The type test is handed to the loader as well as applied to its answer, so the loader
        // can tell which assets suit T. An asset of another type gives null, as does a failed
        // load.
        return std::dynamic_pointer_cast<T>(
            LoadSyncAccepting(path, [](const Engine::Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; }));
    }
    static std::vector<AssetPtr> LoadAllSync(const std::string& path);
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAllSync(const std::string& path) {
        return Res::CastAssets<T>(LoadAllSync(path), false);
    }
    static Engine::Task<AssetPtr> LoadAsync(const std::string& path, std::function<void(const AssetPtr&)> callback = nullptr);
    template <class T>
    static Engine::Task<std::shared_ptr<T>> LoadAsync(std::string path,
                                                      std::function<void(const std::shared_ptr<T>&)> callback = nullptr) {
        // LoadAsync(path) here is the untyped overload: T cannot be deduced from a path, so the
        // template does not call itself. It gets no callback, because the caller's callback
        // expects a T pointer and is left to TypedLoad.
        return Res::TypedLoad<T>(LoadAsync(path), std::move(callback));
    }
    static Engine::Task<std::vector<AssetPtr>> LoadAllAsync(std::vector<std::string> paths,
                                                           std::function<void(const std::vector<AssetPtr>&)> callback = nullptr);
    template <class T>
    static Engine::Task<std::vector<std::shared_ptr<T>>> LoadAllAsync(
        std::vector<std::string> paths, std::function<void(const std::vector<std::shared_ptr<T>>&)> callback = nullptr) {
        // Works like the single typed load: the untyped overload fetches the assets, and
        // TypedLoads receives both the task and the typed callback. The paths are moved, so they
        // must not be read after this call.
        return Res::TypedLoads<T>(LoadAllAsync(std::move(paths)), std::move(callback));
    }
    static Engine::Task<Engine::SceneInstance> LoadSceneAsync(const std::string& path,
                                                              Engine::LoadSceneMode loadSceneMode = Engine::LoadSceneMode::Single,
                                                              bool activateOnLoad = true, int priority = 100);
    // `obj` must be a path (a string); anything else is refused with an error line.
    static void Release(const Argument& obj);

    // ---- SDK bridge (sdk/bridge/OsselSdk.cpp) ----------------------------------------------
    using AdMessageCallback = std::function<void(const SdkBridge::AdsStateMessage&)>;
    using AdListenerTokenPtr = std::shared_ptr<SdkBridge::AdListenerToken>;

    static SdkBridge::SdkBridgeManager* SdkMgr();
    // Placement and ad type together name the ad, so loading, the ready test, showing and closing
    // need the same pair. Settings may be left out by passing std::nullopt.
    static void LoadAd(const std::string& placement, SdkBridge::BridgeAdType adType,
                       const std::optional<SdkBridge::AdSettings>& settings);
    static bool IsAdReady(const std::string& placement, SdkBridge::BridgeAdType adType);
    static void ShowAd(const std::string& placement, SdkBridge::BridgeAdType adType,
                       const std::optional<SdkBridge::AdSettings>& settings);
    static void CloseAd(const std::string& placement, SdkBridge::BridgeAdType adType);
    // Keep the returned token if the listener is to be removed by hand, as UnRegisterAdState
    // accepts nothing else. The callback must not outlive what it captures; the optional owner
    // token is there to tie it to its owner.
    static AdListenerTokenPtr RegesterAdState(const std::string& placement, SdkBridge::BridgeAdType adType,
                                              AdMessageCallback onAdMessage, Engine::CancellationToken owner = {});
    // Every message of every placement.
    static AdListenerTokenPtr RegesterAdState(AdMessageCallback onAdMessage, Engine::CancellationToken owner = {});
    static void UnRegisterAdState(const AdListenerTokenPtr& token);
    static void LogEvent(const std::string& key, const SdkBridge::EventObject& obj, SdkBridge::EventPlatform eventPlatform);
    static std::string GetCountryCode();
    static std::string GetChannel();
    static std::string GetSystemVersion();
    static std::string GetAppVersionName();
    static std::string GetDeviceId();
    static std::string GetKeychainValueWithKey(const std::string& key);
    static void SetKeychainValue(const std::string& key, const std::string& value);
    static Engine::Task<std::string> GetRemoteConfigAsync(const std::string& key);
    // Only this form takes a fallback from the caller; the string form above has no parameter for
    // one.
    static Engine::Task<std::int32_t> GetIntRemoteConfigAsync(const std::string& key, std::int32_t defaultValue);
    static void Rate();

private:
    // The non-template ends of the open calls, so page code stays out of this header. The values
    // are taken by value because the task can outlive the statement that packed them.
    static Engine::Task<Page::PageBase*> OpenPageTask(const std::string& pagePath, Engine::Node* pageParent,
                                                      Arguments values, Page::PageFilter filter);
    static void OpenPageForget(const std::string& pagePath, Engine::Node* pageParent, Arguments values);
    static Page::PageBase* OpenPageNow(const std::string& pagePath, Engine::Node* pageParent, Arguments values,
                                       Page::PageFilter filter);
    static Page::PageBase* OpenPageNow(const std::shared_ptr<const Engine::LayoutAsset>& pageTemplate,
                                       Engine::Node* pageParent, Arguments values, Page::PageFilter filter);
    // The factory is a plain function pointer, so only a lambda without captures fits; everything
    // it needs must come from T itself. The same holds for the test in LoadSyncAccepting.
    static std::shared_ptr<Cfg::CfgBase> GetCfgOf(std::string_view className, std::string_view fullName,
                                                  std::shared_ptr<Cfg::CfgBase> (*make)());
    static AssetPtr LoadSyncAccepting(const std::string& path, bool (*accept)(const Engine::Asset&));

    static void PublishEventValues(const std::string& dispatcherName, const std::string& key, const Arguments& values);
    // The reference is bound to a temporary that ends with the caller's return statement. Work
    // that runs in the task after that needs its own copy of the values.
    static Engine::Task<void> PublishAsyncEventValues(const std::string& dispatcherName, const std::string& key,
                                                      const Arguments& values);
};

} // namespace OFramework
