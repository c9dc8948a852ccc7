#pragma once
#include <string>

#include "framework/cfg/CfgTable.h"

namespace Game::Cfg {

class TaskCfgLocalBaseEntry : public OFramework::Cfg::EERowData {};
class TaskCfgLocalBase : public OFramework::Cfg::LocalTable<TaskCfgLocalBaseEntry> {};

// One task; key Id.
class TaskCfgEntry : public OFramework::Cfg::EERowData {
public:
    // Key.
    int Id() const { return _id; }
    // Task text.
    const std::string& Task() const { return _task; }
    // Reward amount.
    int Reward() const { return _reward; }
    // Task kind, as the value of eTaskType.
    int Type() const { return _type; }
    // Amount the player must reach.
    int Count() const { return _count; }

    int GetKeyProtertyValue() const override { return _id; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const TaskCfgLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, TaskCfgEntry& row, const Engine::JsonFields::Path* at);

private:
    int _id = 0;
    std::string _task;
    int _reward = 0;
    int _type = 0;
    int _count = 0;
};

class TaskCfg : public OFramework::Cfg::CfgTable<TaskCfgEntry, TaskCfgLocalBase> {
public:
    static constexpr std::string_view kClassName = "TaskCfg";
    static constexpr std::string_view kFullName = "Game.Cfg.TaskCfg";
};

} // namespace Game::Cfg
