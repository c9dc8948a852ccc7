#pragma once
// The star chooser of a film slot: every unlocked star that no film holds yet, with the tags it
// brings (gold where the film needs them). A tap on a star picks it and closes the chooser; the
// close button closes it without a choice. Arguments: the film's tags (string list) and the ids
// of the stars already in any film's slots (int32 list).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/pages/PageBase.h"
#include "game/data/Pet.h"
#include "platform/scene/Object.h"

namespace Engine {
class Button;
class Node;
class RecyclingGridView;
class RecyclingView;
} // namespace Engine

namespace Star {

class UIStarChooser2 : public OFramework::Page::PageBase {
public:
    static constexpr const char* PATH = "Economy/UIStarChooser2";

    // Ends when the page has closed: the star picked, or null.
    Engine::Task<std::shared_ptr<Data::Pet>> WaitForResult();

    const std::vector<std::shared_ptr<Data::Pet>>& Pets() const { return mPets; }
    // The unlocked stars, in level order, whose ids are not in `taken`.
    static std::vector<std::shared_ptr<Data::Pet>> FreePets(const std::vector<std::int32_t>& taken);

    void Deserialize(const Engine::Json& properties) override;

protected:
    void OnPageCreate(const OFramework::Arguments& args) override;
    void OnPageStart() override;
    void OnPageClose() override;
    void OnPageDestroy() override;

private:
    struct Choice {
        bool closed = false;
        std::shared_ptr<Data::Pet> pet;
    };
    static Engine::Task<std::shared_ptr<Data::Pet>> WaitFor(std::shared_ptr<Choice> choice);
    // Offers the stars once both the arguments and the grid are there.
    void ShowPets();
    Engine::Node* GetCell(Engine::RecyclingView& view, int index);
    void OnPick(const std::shared_ptr<Data::Pet>& pet);

    Engine::WeakRef<Engine::Button> _btnClose;
    Engine::WeakRef<Engine::RecyclingGridView> _gridView;
    Engine::WeakRef<Engine::Node> _empty; // said when no star is free
    std::vector<std::string> mNeedTags;
    std::vector<std::int32_t> bindPetIds;
    bool _hasArgs = false;
    bool _started = false;
    std::vector<std::shared_ptr<Data::Pet>> mPets;
    std::shared_ptr<Data::Pet> _selectPet;
    std::shared_ptr<Choice> _choice = std::make_shared<Choice>();
};

} // namespace Star
