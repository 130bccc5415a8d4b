// The binary's window mode, run as CI would: with SDL's offscreen driver, --screenshot
// renders the frames and writes the last one as a PNG of the screen.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Program.h"
#include "tests/app/RunBinary.h"

namespace {

RunResult RunOffscreen(const std::string& args) { return RunBinary(args, "SDL_VIDEODRIVER=offscreen"); }

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("railsketch-screenshot-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::copy(RAILSKETCH_CONTENT_DIR, dir_ / "content",
                          std::filesystem::copy_options::recursive);
    // A scene whose picture is known: sky-blue background, an orange box in the middle.
    std::ofstream(dir_ / "content/scenes/Game.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographic": true, "clearColor": "#87CEEB"}]},
      {"name": "Box", "scale": [3, 3, 3],
       "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"shader": "Unlit", "color": "#FF7043"}}]}
    ]})";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string common() const {
    return "--log-level warn --prefs " + (dir_ / "prefs.json").string() + " --content " +
           (dir_ / "content").string();
  }
  std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, AScreenshotRunWritesTheLastFrameAsA540By960Png) {
  const std::filesystem::path png = dir_ / "shots" / "frame.png";
  const RunResult run = RunOffscreen(common() + " --frames 3 --screenshot " + png.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no readable PNG at " << png;
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  auto at = [&](int x, int y) {  // image rows run top-down
    const stbi_uc* p =
        pixels + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(270, 480), (std::array<int, 3>{0xFF, 0x70, 0x43})) << "the box in the middle";
  EXPECT_EQ(at(5, 5), (std::array<int, 3>{0x87, 0xCE, 0xEB}))
      << "the clear colour in the top corner";
  stbi_image_free(pixels);
}

TEST_F(ScreenshotTest, AScreenshotNeedsTheWindowAndBadVideoOptionsAreRefused) {
  struct Case {
    const char* args;
    const char* mustMention;
  } cases[] = {
      {"--headless --frames 1 --screenshot x.png", "--screenshot needs the window"},
      {"--headless --frames 1 --safe-area 0,102,1080", "expected x,y,w,h"},
      {"--headless --frames 1 --screen-size 1080by2340", "expected WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult run = RunOffscreen(common() + " " + c.args);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.mustMention), std::string::npos) << run.output;
  }
  const RunResult fine = RunOffscreen(
      common() + " --headless --frames 2 --screen-size 1080x2340 --safe-area 0,102,1080,2166");
  EXPECT_EQ(fine.exitCode, 0) << fine.output;
}

TEST(SafeAreaOption, ReadsFourNumbersWithAPositiveSize) {
  struct Case {
    const char* text;
    bool ok;
    engine::Rect rect;
  } cases[] = {
      {"0,102,1080,2166", true, {0, 102, 1080, 2166}},
      {" 10.5, 20 ,30,40 ", true, {10.5f, 20, 30, 40}},
      {"0,0,0,10", false, {}},
      {"0,0,10", false, {}},
      {"0,0,10,10,5", false, {}},
      {"-1,0,10,10", false, {}},
      {"a,b,c,d", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Rect r;
    EXPECT_EQ(railsketch::ParseSafeArea(c.text, r), c.ok);
    if (c.ok) {
      EXPECT_EQ(r, c.rect);
    }
  }
}

}  // namespace

// The shipped game scene, as a player first sees it: the mint ground, the stage label at the
// top and the draw tutorial's white panel above the banner's strip.
TEST(ShippedGameScene, RendersTheGroundTheLabelAndTheTutorialPanel) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("railsketch-game-shot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::filesystem::path png = dir / "game.png";
  const RunResult run = RunOffscreen("--log-level warn --frames 30 --prefs " + (dir / "prefs.json").string() +
                                  " --screenshot " + png.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(w, 540);
  ASSERT_EQ(h, 960);
  auto at = [&](int x, int y) {
    const stbi_uc* p = pixels + (static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto ground = at(20, 480);
  EXPECT_GT(ground[1], ground[0] + 30) << "green ground";
  EXPECT_GT(ground[1], ground[2] + 30);
  int dark = 0;  // the label's letters around the top centre
  for (int x = 190; x < 350; ++x)
    for (int y = 40; y < 80; ++y) dark += at(x, y)[0] < 80 && at(x, y)[1] < 80;
  EXPECT_GT(dark, 200) << "the LEVEL label";
  // Inside the tutorial panel, left of its text: on the first stage it sits mid-screen,
  // clear of the start station at the bottom and the destination at the top.
  const auto panel = at(60, 480);
  EXPECT_GT(panel[0], 230);
  EXPECT_GT(panel[2], 230);
  stbi_image_free(pixels);
  std::filesystem::remove_all(dir);
}
