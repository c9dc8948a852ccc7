#pragma once
// The kinds of message of the game's hub (MsgMgr) and the interface of their handlers.
#include <any>
#include <cstdint>
#include <memory>

namespace Star {

enum class eMsg : std::int32_t {
    eFreshPets = 0,      // redraw the recruit board
    ePopPetSelectUI = 1, // open the pick-a-star popup; carries a Data::CombineData
    eFreshTutorial = 2,  // show the guide of the current tutorial step
};

class IMsg {
public:
    IMsg() = default;
    IMsg(const IMsg&) : IMsg() {}
    IMsg& operator=(const IMsg&) { return *this; }
    virtual ~IMsg() = default;

    // True consumes the message: no later handler gets it. `extra` is empty when the message
    // carries nothing.
    virtual bool HandleMsg(eMsg ms, const std::any& extra) = 0;

private:
    friend class MsgMgr;
    // Ends with the handler, so the hub can tell a handler that is gone from a live one, even
    // one that now lives at the same address.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace Star
