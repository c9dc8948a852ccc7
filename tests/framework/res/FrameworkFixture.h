#pragma once
// A headless engine on a fake clock with its own asset root and data folder in a temporary
// folder, and the framework's managers made by name. The asset root starts with the
// repository's settings assets; tests write the layouts, tables and sounds they need.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Ossel.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/UiDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavFile.h"

namespace StarTest {

// A PNG of one colour (RGBA).
inline std::string Png(int width, int height, std::uint32_t rgba = 0xFF8000FF) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) pixels[i + c] = static_cast<std::uint8_t>(rgba >> (24 - 8 * c));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

class FrameworkFixture {
public:
    Engine::FakeTimeRuntime runtime;
    Engine::UiDriver driver{runtime};
    Engine::LogCapture log{true};
    TempDir dir;

    FrameworkFixture() {
        std::filesystem::create_directories(AssetRoot() / "resources/Ossel");
        std::filesystem::copy(SourceDir() / "assets/resources/Ossel/Settings", AssetRoot() / "resources/Ossel/Settings",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(AssetRoot() / "keyed");
        Engine::AssetDatabase::Current().SetRoot(AssetRoot());
        Engine::Application::SetPersistentDataPath(DataPath().string());
    }

    std::filesystem::path AssetRoot() const { return dir.Path() / "assets"; }
    std::filesystem::path DataPath() const { return dir.Path() / "data"; }

    // Writes a file under the asset root ("keyed/Popup/A.json"), before anything loads it.
    void Write(const std::string& relative, std::string_view content) {
        auto path = AssetRoot() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Makes the managers of those full type names, then initialises them in the same order.
    static void Start(std::initializer_list<const char*> managers) {
        std::vector<OFramework::IManager*> made;
        for (const char* name : managers) made.push_back(OFramework::Ossel::CreateManager(name));
        for (auto* manager : made) {
            if (!manager) throw std::runtime_error("a manager was not made");
            manager->Initialize();
        }
    }

    // Runs frames until the task ends (at most `seconds` of fake time).
    template <class T>
    bool Finish(const Engine::Task<T>& task, double seconds = 5) {
        return runtime.RunUntil([&task] { return task.IsCompleted(); }, seconds);
    }
};

} // namespace StarTest
