#pragma once
#include <string>
#include <vector>

#include "framework/cfg/CfgTable.h"

namespace Game::Cfg {

class EconomyCfgLocalBaseEntry : public OFramework::Cfg::EERowData {};
class EconomyCfgLocalBase : public OFramework::Cfg::LocalTable<EconomyCfgLocalBaseEntry> {};

// One film that can be shot; key id (the film id).
class EconomyCfgEntry : public OFramework::Cfg::EERowData {
public:
    // Key (film id).
    int id() const { return _id; }
    // Film title.
    const std::string& filmName() const { return _filmName; }
    // The film's description text.
    const std::string& script() const { return _script; }
    // Tags a star must carry to fit the film.
    const std::vector<std::string>& flags() const { return _flags; }

    int GetKeyProtertyValue() const override { return _id; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const EconomyCfgLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, EconomyCfgEntry& row, const Engine::JsonFields::Path* at);

private:
    int _id = 0;
    std::string _filmName;
    std::string _script;
    std::vector<std::string> _flags;
};

class EconomyCfg : public OFramework::Cfg::CfgTable<EconomyCfgEntry, EconomyCfgLocalBase> {
public:
    static constexpr std::string_view kClassName = "EconomyCfg";
    static constexpr std::string_view kFullName = "Game.Cfg.EconomyCfg";
};

} // namespace Game::Cfg
