// One offscreen frame of the desktop shell: a screen of 50 scaled atlas pictures and 30 labels
// (Chinese text with colour spans), drawn by SDL's software renderer at 720 x 1280, with the
// label texture cache on and off.
#include <benchmark/benchmark.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Node.h"
#include "platform/sdl/Shell.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace {
using namespace Engine;

// A 64 x 64 atlas of four coloured quarters, written to a temporary folder.
std::shared_ptr<Sprite> WriteAtlas(const std::filesystem::path& folder) {
    SurfacePtr png = MakeSurface(64, 64);
    const Uint32 colours[4] = {0xFFFF6F91, 0xFFFFD23F, 0xFF7EE081, 0xFF6B5443};
    for (int i = 0; i < 4; ++i) {
        // The remainder picks the column and the quotient the row: i = 1 fills the top right
        // quarter at (32, 0), i = 2 the bottom left at (0, 32).
        SDL_Rect r{(i % 2) * 32, (i / 2) * 32, 32, 32};
        SDL_FillRect(png.get(), &r, colours[i]);
    }
    std::string file = (folder / "bench.png").string();
    IMG_SavePNG(png.get(), file.c_str());
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "whole";
    // The sprite is given the file's path, not the pixels, so the folder has to stay until drawing
    // is over.
    sprite->textureFile = file;
    sprite->textureSize = {64, 64};
    sprite->rect = {0, 0, 64, 64};
    return sprite;
}

void BM_ShellFrame50Images30Labels(benchmark::State& state) {
    bool cache = state.range(0) != 0;
    // mkdtemp overwrites the six X's in place, so this must be a writable string, and it names a
    // real folder only after the call succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "star-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::path folder = pattern;
    {
        // The inner block ends the shell first and then the runtime, both before the folder with
        // the atlas is removed.
        FakeTimeRuntime runtime;
        ShellOptions options;
        options.offscreen = true;
        options.width = 720;
        options.height = 1280;
        options.audio = false;
        Shell shell(options);
        // Set before the first render, so the warm-up frame already runs in the mode being
        // measured.
        shell.Ui().Text().SetCacheEnabled(cache);
        auto sprite = WriteAtlas(folder);

        Node* canvasNode = Node::Create("Canvas");
        canvasNode->AddComponent<Canvas>();
        canvasNode->AddComponent<CanvasScaler>();
        for (int i = 0; i < 50; ++i) {
            Node* node = Node::Create("image" + std::to_string(i), canvasNode);
            node->SetAnchors({0, 0}, {0, 0});
            node->SetSizeDelta({120, 90});
            // Five columns by ten rows: i = 7 is column 2, row 1, which gives (360, 185).
            node->SetAnchoredPosition({70.f + (i % 5) * 145.f, 60.f + (i / 5) * 125.f});
            auto* image = node->AddComponent<Image>();
            image->SetSprite(sprite);
            // Every third picture, 17 of the 50, gets an alpha of 200, so the frame mixes tinted
            // and untinted pictures.
            if (i % 3 == 0) image->SetColor(Color::FromBytes(255, 255, 255, 200));
        }
        for (int i = 0; i < 30; ++i) {
            Node* node = Node::Create("label" + std::to_string(i) + "_txtpro", canvasNode);
            node->SetAnchors({0, 0}, {0, 0});
            node->SetSizeDelta({220, 40});
            node->SetAnchoredPosition({130.f + (i % 3) * 230.f, 50.f + (i / 3) * 125.f});
            auto* label = node->AddComponent<RichText>();
            label->fontSize = 28;
            // The number makes each text different, so no two labels can share one rendered text:
            // i = 4 reads Lv.5 and +148.
            label->SetText("艺人 Lv." + std::to_string(i + 1) + " <color=#ff8800>+" + std::to_string(i * 37) + "万</color>");
        }
        // One untimed frame and render come first, to keep first-time work out of the loop.
        runtime.RunFrames(1);
        shell.Render();
        for (auto _ : state) shell.Render();
        // kAvgIterations divides the count, read once after the loop, by the number of timed
        // frames.
        state.counters["label_renders_per_frame"] =
            benchmark::Counter(static_cast<double>(shell.Ui().Text().RenderedCount()), benchmark::Counter::kAvgIterations);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShellFrame50Images30Labels)->ArgName("text_cache")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
