#pragma once
// The four tab pages of the main screen (recruit, training, investment, films): the main page
// shows one and hides the others through this. It lives in namespace Star with the pages
// themselves: a nested Star::Game would hide the tables' Game::Cfg from all code in Star.
namespace Star {

class ISwitchable {
public:
    virtual ~ISwitchable() = default;
    // Shows (true) or hides the tab's content.
    virtual void OnPageSwitch(bool isOn) = 0;
};

} // namespace Star
