#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/cfg/CfgTable.h"
#include "game/cfg/TrainCfgInfo.h"

namespace Game::Cfg {

class TrainCfgLocalBaseEntry : public OFramework::Cfg::EERowData {};
class TrainCfgLocalBase : public OFramework::Cfg::LocalTable<TrainCfgLocalBaseEntry> {};

// One training ladder; key Id.
class TrainCfgEntry : public OFramework::Cfg::EERowData {
public:
    // Key.
    int Id() const { return _id; }
    // Star level the ladder is for.
    int Level() const { return _level; }
    // First TrainCfgInfo key of the ladder.
    int Datastart() const { return _datastart; }
    // Last TrainCfgInfo key of the ladder (inclusive).
    int Dataend() const { return _dataend; }

    // The ladder's steps by their Fans value; empty until filled (FillCfgInfos).
    const std::map<int, std::shared_ptr<const TrainCfgInfoEntry>>& CfgInfos() const { return _cfgInfos; }
    // Adds a step under its Fans value; a second step with the same Fans throws std::invalid_argument.
    void AddCfgInfo(std::shared_ptr<const TrainCfgInfoEntry> info);

    int GetKeyProtertyValue() const override { return _id; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const TrainCfgLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, TrainCfgEntry& row, const Engine::JsonFields::Path* at);

private:
    int _id = 0;
    int _level = 0;
    int _datastart = 0;
    int _dataend = 0;
    std::map<int, std::shared_ptr<const TrainCfgInfoEntry>> _cfgInfos; // not stored
};

class TrainCfg : public OFramework::Cfg::CfgTable<TrainCfgEntry, TrainCfgLocalBase> {
public:
    static constexpr std::string_view kClassName = "TrainCfg";
    static constexpr std::string_view kFullName = "Game.Cfg.TrainCfg";

    // Gives every ladder the TrainCfgInfo steps from its Datastart to its Dataend key, those that
    // exist; the income service calls it once after loading.
    void FillCfgInfos(const TrainCfgInfo& infos);
};

} // namespace Game::Cfg
