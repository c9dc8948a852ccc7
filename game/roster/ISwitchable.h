#pragma once
// The four tab pages of the main screen (recruit, training, investment, films): the main page
// shows one and hides the others through this.
namespace Star::Game {

class ISwitchable {
public:
    virtual ~ISwitchable() = default;
    // Shows (true) or hides the tab's content.
    virtual void OnPageSwitch(bool isOn) = 0;
};

} // namespace Star::Game
