#pragma once
#include <string>

#include "framework/cfg/CfgTable.h"

namespace Game::Cfg {

class InvestCfgLocalBaseEntry : public OFramework::Cfg::EERowData {};
class InvestCfgLocalBase : public OFramework::Cfg::LocalTable<InvestCfgLocalBaseEntry> {};

// One investment; key Id.
class InvestCfgEntry : public OFramework::Cfg::EERowData {
public:
    // Key.
    int Id() const { return _id; }
    // Star level the investment boosts (0 = every level).
    int BuffLevel() const { return _buffLevel; }
    // Income multiplier granted.
    int BuffMul() const { return _buffMul; }
    // Price in game money, a decimal integer of any length.
    const std::string& Cost() const { return _cost; }

    int GetKeyProtertyValue() const override { return _id; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const InvestCfgLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, InvestCfgEntry& row, const Engine::JsonFields::Path* at);

private:
    int _id = 0;
    int _buffLevel = 0;
    int _buffMul = 0;
    std::string _cost;
};

class InvestCfg : public OFramework::Cfg::CfgTable<InvestCfgEntry, InvestCfgLocalBase> {
public:
    static constexpr std::string_view kClassName = "InvestCfg";
    static constexpr std::string_view kFullName = "Game.Cfg.InvestCfg";
};

} // namespace Game::Cfg
