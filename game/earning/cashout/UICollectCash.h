#pragma once
// The cash-out page: the balance, the withdrawal options the back end offers in two groups (new
// player's red packets, large withdrawals), the chosen option's condition with the daily sign-in
// activation, the withdrawal itself, and two panels over the page: past withdrawals and tips.
//
// The balance shown is always PlayerInfoData.Cash, which only the back end's answers change.
// The withdraw button stays disabled while a withdrawal (with the binding it may need) is under
// way, so one tap sends one request.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/pages/PageBase.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Object.h"
#include "server/ServerRecords.h"

namespace Engine {
class Button;
class Image;
class Node;
class RichText;
} // namespace Engine

namespace Star {

class WithdrawItem;
class WithdrawRecordItem;

class UICollectCash : public OFramework::Page::PageBase {
public:
    using WithdrawItemInfo = Server::WithdrawItemInfo;
    enum class eTabEnum : std::int32_t { eMain = 0, eRecord = 1, eTip = 2 };

    static constexpr const char* PATH = "CollectCash/UICollectCash";
    static constexpr const char* kNode = "EventMask_tr/mainNode_tr/constHLayoutNode/";
    static constexpr double kWithdrawTapSeconds = 0.5;

    // Rebuilds both option groups from the back end; throws when the list cannot be had (a
    // transport failure, or a non-zero code).
    Engine::Task<void> GetWithDrawList();
    // Chooses the option: its frame, title and condition.
    void OnItemClick(const WithdrawItemInfo& info);
    // The withdrawal of `info` (none: nothing chosen yet), with its toasts and list refreshes.
    Engine::Task<void> Withdraw(std::optional<WithdrawItemInfo> info);

    eTabEnum CurTab() const { return _curTabEnum; }
    const std::optional<WithdrawItemInfo>& SelectedItemInfo() const { return _currentSelectedItemInfo; }
    // The option cells and record rows alive now, in list order.
    std::vector<WithdrawItem*> WithdrawItems() const;
    std::vector<WithdrawRecordItem*> WithdrawRecordItems() const;

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageAwake() override;
    void OnPageCreate(const OFramework::Arguments& args) override;
    void OnPageStart() override;

private:
    Engine::Task<void> LoadListOrClose();
    // A rebuild in the background, after a withdrawal: a failure is only logged.
    void RefreshList();
    Engine::Task<void> RefreshListQuietly();
    Engine::Task<void> WithdrawOnce(std::optional<WithdrawItemInfo> info, bool mayBind);
    Engine::Task<void> OnWithdrawTap();
    Engine::Task<void> Activate();
    Engine::Task<void> ShowRecords();
    void ShowMain();
    void ShowTips();
    void SetMaskClear(bool clear);
    // Title, condition and activation button for the chosen option.
    void ShowSelection();
    static bool IsActivatedToday();

    eTabEnum _curTabEnum = eTabEnum::eMain;
    std::vector<Engine::WeakRef<WithdrawItem>> _withdrawItems;
    std::vector<Engine::WeakRef<WithdrawRecordItem>> _withdrawRecordItems;
    std::optional<WithdrawItemInfo> _currentSelectedItemInfo;
    // Each rebuild of the options takes a number; an older one that is still loading stops.
    std::uint64_t listBuild_ = 0;
    std::uint64_t recordsBuild_ = 0;

    Engine::WeakRef<Engine::Image> mask_;
    Engine::WeakRef<Engine::Button> maskButton_;
    Engine::WeakRef<Engine::Button> btnClose_tr;
    Engine::WeakRef<Engine::RichText> profit_txtpro;
    Engine::WeakRef<Engine::Button> btnRecord_tr;
    Engine::WeakRef<Engine::Node> newPlayer_tr;
    Engine::WeakRef<Engine::Node> bigCollect_tr;
    Engine::WeakRef<Engine::RichText> curTaskTitle_txtpro;
    Engine::WeakRef<Engine::RichText> curTaskContent_txtpro;
    Engine::WeakRef<Engine::Button> btnActive_tr;
    Engine::WeakRef<Engine::Button> BtnWXCollect_tr;
    Engine::WeakRef<Engine::Button> functionTips_tr;
    Engine::WeakRef<Engine::Node> recordNode_tr;
    Engine::WeakRef<Engine::Button> btnRecordClose_tr;
    Engine::WeakRef<Engine::Node> recordsContent_tr;
    Engine::WeakRef<Engine::Node> tipsNode_tr;
    Engine::WeakRef<Engine::Button> btnSure_tr;
};

} // namespace Star
