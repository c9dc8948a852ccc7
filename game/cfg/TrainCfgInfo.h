#pragma once
#include <cstdint>
#include <string>

#include "framework/cfg/CfgTable.h"

namespace Game::Cfg {

class TrainCfgInfoLocalBaseEntry : public OFramework::Cfg::EERowData {};
class TrainCfgInfoLocalBase : public OFramework::Cfg::LocalTable<TrainCfgInfoLocalBaseEntry> {};

// One training step; key DataId.
class TrainCfgInfoEntry : public OFramework::Cfg::EERowData {
public:
    // Key.
    int DataId() const { return _dataId; }
    // Fan count at which the step begins.
    int Fans() const { return _fans; }
    // Fan count at which the step is complete.
    int Fansmax() const { return _fansmax; }
    // Price of the step in game money.
    std::int64_t Cost() const { return _cost; }
    // Reward of the step.
    std::int64_t Reward() const { return _reward; }
    // The star's income period once this step applies.
    int Rewardtime() const { return _rewardtime; }

    int GetKeyProtertyValue() const override { return _dataId; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const TrainCfgInfoLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, TrainCfgInfoEntry& row, const Engine::JsonFields::Path* at);

private:
    int _dataId = 0;
    int _fans = 0;
    int _fansmax = 0;
    std::int64_t _cost = 0;
    std::int64_t _reward = 0;
    int _rewardtime = 0;
};

class TrainCfgInfo : public OFramework::Cfg::CfgTable<TrainCfgInfoEntry, TrainCfgInfoLocalBase> {
public:
    static constexpr std::string_view kClassName = "TrainCfgInfo";
    static constexpr std::string_view kFullName = "Game.Cfg.TrainCfgInfo";
};

} // namespace Game::Cfg
