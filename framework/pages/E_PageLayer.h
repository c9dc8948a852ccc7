#pragma once
#include <string>

namespace OFramework::Page {

// A page layer has one canvas; higher layers draw above lower ones. Hidden holds cached pages.
enum class E_PageLayer : int { Default = 0, Window = 1, Popup = 2, Top = 3, Hidden = 4 };
inline constexpr int kPageLayerCount = 5;

// "Default", "Window", "Popup", "Top", "Hidden".
std::string PageLayerName(E_PageLayer layer);

} // namespace OFramework::Page
