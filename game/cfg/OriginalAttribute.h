#pragma once
#include <string>
#include <vector>

#include "framework/cfg/CfgTable.h"

namespace Game::Cfg {

class OriginalAttributeLocalBaseEntry : public OFramework::Cfg::EERowData {};
class OriginalAttributeLocalBase : public OFramework::Cfg::LocalTable<OriginalAttributeLocalBaseEntry> {};

// One star (artist) type; key id.
class OriginalAttributeEntry : public OFramework::Cfg::EERowData {
public:
    // Key.
    int id() const { return _id; }
    // The star's display name.
    const std::string& petName() const { return _petName; }
    // Star level (merging raises it).
    int level() const { return _level; }
    // Stored; not read by the game.
    int levelmax() const { return _levelmax; }
    // Title shown with the name.
    const std::string& titleName() const { return _titleName; }
    // The star's sex, as the value of ePetSex.
    int sex() const { return _sex; }
    // The star's tags, matched against film requirements.
    const std::vector<std::string>& flags() const { return _flags; }
    // Sprite of the full-figure picture.
    const std::string& wholeResName() const { return _wholeResName; }
    // Sprite of the half-figure picture.
    const std::string& halfResName() const { return _halfResName; }
    // Atlas of the full-figure picture.
    const std::string& wholeAtlasName() const { return _wholeAtlasName; }
    // Atlas of the half-figure picture.
    const std::string& halfAtlasName() const { return _halfAtlasName; }
    // Income period of the star.
    int profitSpeed() const { return _profitSpeed; }
    // Income amount per period.
    int profitNum() const { return _profitNum; }
    // Fans the star starts with.
    int fansNum() const { return _fansNum; }

    int GetKeyProtertyValue() const override { return _id; }
    // The companion rows carry no columns in this game.
    void ChangeLocalProperties(const OriginalAttributeLocalBaseEntry&) {}
    static void ReadFields(const OFramework::Cfg::Json& data, OriginalAttributeEntry& row, const Engine::JsonFields::Path* at);

private:
    int _id = 0;
    std::string _petName;
    int _level = 0;
    int _levelmax = 0;
    std::string _titleName;
    int _sex = 0;
    std::vector<std::string> _flags;
    std::string _wholeResName;
    std::string _halfResName;
    std::string _wholeAtlasName;
    std::string _halfAtlasName;
    int _profitSpeed = 0;
    int _profitNum = 0;
    int _fansNum = 0;
};

class OriginalAttribute : public OFramework::Cfg::CfgTable<OriginalAttributeEntry, OriginalAttributeLocalBase> {
public:
    static constexpr std::string_view kClassName = "OriginalAttribute";
    static constexpr std::string_view kFullName = "Game.Cfg.OriginalAttribute";
};

} // namespace Game::Cfg
