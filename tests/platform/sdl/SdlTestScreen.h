#pragma once
// A test screen for the desktop shell: an atlas PNG with known colours written into a temporary
// asset root, layouts built in code, an offscreen shell on the fake clock, and pixel reads in
// canvas units (from the lower-left corner, y up) of the captured frame.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/assets/KeyedAssets.h"
#include "platform/runtime/Runtime.h"
#include "platform/sdl/Shell.h"
#include "tests/support/SdlDummyDrivers.h"
#include "tests/support/TempDir.h"

namespace Engine::Testing {

using nlohmann::ordered_json;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The atlas "Test/ui" (128 x 64): solid squares, a panel with an 8-pixel dark border, a bar.
struct AtlasSprite {
    const char* name;
    SDL_Rect rect;
    Rgb colour;
};
inline constexpr AtlasSprite kAtlas[] = {
    {"red", {0, 0, 16, 16}, {255, 0, 0}},      {"green", {16, 0, 16, 16}, {0, 255, 0}},
    {"blue", {32, 0, 16, 16}, {0, 0, 255}},    {"white", {48, 0, 16, 16}, {255, 255, 255}},
    {"bar", {0, 32, 64, 16}, {255, 220, 0}},   {"panel", {64, 0, 32, 32}, {0, 0, 128}},
};
inline constexpr Rgb kPanelCentre{240, 240, 240};

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline void WriteAtlas(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    SurfacePtr png = MakeSurface(128, 64);
    ordered_json sprites = ordered_json::array();
    for (const auto& s : kAtlas) {
        SDL_FillRect(png.get(), &s.rect, SDL_MapRGBA(png->format, s.colour.r, s.colour.g, s.colour.b, 255));
        ordered_json sprite{{"name", s.name}, {"rect", {s.rect.x, s.rect.y, s.rect.w, s.rect.h}}};
        if (std::string(s.name) == "panel") {
            SDL_Rect centre{s.rect.x + 8, s.rect.y + 8, s.rect.w - 16, s.rect.h - 16};
            SDL_FillRect(png.get(), &centre, SDL_MapRGBA(png->format, kPanelCentre.r, kPanelCentre.g, kPanelCentre.b, 255));
            sprite["border"] = {8, 8, 8, 8};
        }
        sprites.push_back(sprite);
    }
    ASSERT_EQ(IMG_SavePNG(png.get(), (folder / "ui.png").string().c_str()), 0);
    WriteText(folder / "ui.atlas.json", ordered_json{{"texture", "ui.png"}, {"sprites", sprites}}.dump());
}

// A node placed by its centre and size in its parent (anchored at the parent's lower-left).
inline ordered_json Element(const std::string& name, float x, float y, float w, float h,
                            ordered_json components = ordered_json::array(), ordered_json children = ordered_json::array()) {
    return {{"name", name},
            {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"anchoredPosition", {x, y}}, {"size", {w, h}}}},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

inline ordered_json Sprite(const std::string& name, ordered_json extra = ordered_json::object()) {
    ordered_json image{{"type", "Image"}, {"sprite", {{"atlas", "Test/ui"}, {"name", name}}}};
    image.update(extra);
    return image;
}

// A scene of one 720 x 1280 canvas holding `elements`, and an event system.
inline ordered_json CanvasScene(ordered_json elements) {
    ordered_json canvas{{"name", "Canvas"},
                        {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}}, {{"type", "GraphicRaycaster"}}}},
                        {"children", std::move(elements)}};
    ordered_json events{{"name", "EventSystem"}, {"components", {{{"type", "EventSystem"}}}}};
    return {{"kind", "scene"}, {"roots", {canvas, events}}};
}

class SdlScreen : public ::testing::Test {
protected:
    FakeTimeRuntime runtime;
    StarTest::TempDir dir;
    std::unique_ptr<Shell> shell;

    // Writes the atlas and the scene, opens an offscreen shell of that size and loads the scene.
    void Open(const ordered_json& scene, int width = 720, int height = 1280) {
        WriteAtlas(dir.Path() / "keyed/Test");
        WriteText(dir.Path() / "keyed/Test/Screen.json", scene.dump());
        AssetDatabase::Current().SetRoot(dir.Path());
        ShellOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        options.audio = false;
        shell = std::make_unique<Shell>(options);
        auto load = KeyedAssets::LoadSceneAsync("Test/Screen");
        ASSERT_TRUE(runtime.RunUntil([&] { return load.IsCompleted(); }, 5));
        ASSERT_TRUE(load.Result().IsValid());
        runtime.RunFrames(2);
        Capture();
    }
    // Reads the frame back; with STAR_TEST_SCREENSHOTS set, also writes it there as
    // <test>.png for a person to look at.
    void Capture() {
        frame = shell->Capture();
        ASSERT_NE(frame, nullptr);
        if (const char* folder = std::getenv("STAR_TEST_SCREENSHOTS")) {
            auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string file = std::string(folder) + "/" + test->test_suite_name() + "." + test->name() + ".png";
            IMG_SavePNG(frame.get(), file.c_str());
        }
    }
    // The pixel at canvas units (x, y) of a canvas scaled by `scale` (y up from the bottom).
    Rgb At(float x, float y, float scale = 1) const {
        int px = static_cast<int>(x * scale), py = frame->h - 1 - static_cast<int>(y * scale);
        Uint32 p = static_cast<const Uint32*>(frame->pixels)[py * (frame->pitch / 4) + px];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // How many pixels of a canvas rectangle pass `test`.
    int Count(float x0, float y0, float x1, float y1, const std::function<bool(Rgb)>& test) const {
        int n = 0;
        for (float y = y0; y < y1; ++y)
            for (float x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }

    SurfacePtr frame;
};

inline bool IsBlack(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }
inline bool IsRed(Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; }
inline bool IsLight(Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }

} // namespace Engine::Testing
