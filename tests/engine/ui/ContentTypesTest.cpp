/*
 * Loads small JSON scenes from a temporary content folder and checks that the values written there
 * end up in live UI, tween and audio components. The fixture makes the folder and a sound, points
 * the engine's resources at it, registers the content types and installs the scene builder, all of
 * which must precede loadScene. A test then writes Game.json and loads it by name. One test reads
 * fields back from a valid scene; the other expects a ContentError naming the object and the
 * field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/audio/SoundBytes.h"

namespace engine {
namespace {

// Scenes name the UI, tween and audio components with their authored fields.
class ContentTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the path, so leftovers are removed before the folders are made.
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-ui-content-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    for (const char* d : {"scenes", "sounds"}) std::filesystem::create_directories(root_ / d);
    engine_.resources().SetRoot(root_);
    RegisterEngineContentTypes();
    engine_.scenes().setBuilder(content::SceneReader::BuildScene);
    // The clip is a pair of files with the same base name: the JSON gives the type and the WAV
    // holds 0.2 seconds of sound. Both streams are temporaries, so each file is flushed and closed
    // at the end of its statement, before a load reads it.
    std::ofstream(root_ / "sounds" / "Beep.json") << R"({"type": "AudioClip"})";
    const std::vector<uint8_t> wav = audio::test::Wav(0.2);
    std::ofstream(root_ / "sounds" / "Beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Opening the stream truncates the file, so a test can call this again to replace the scene
  // before another load.
  void scene(const std::string& text) { std::ofstream(root_ / "scenes" / "Game.json") << text; }
  std::filesystem::path root_;
  Engine engine_;
};

TEST_F(ContentTypesTest, EveryComponentReadsItsFields) {
  scene(R"({"objects": [
    {"name": "Canvas", "id": "canvas", "components": [
       {"type": "Canvas", "referenceResolution": [720, 1280], "screenMatchMode": "Expand",
        "matchWidthOrHeight": 1, "sortingOrder": 2}],
     "children": [
       {"name": "Safe", "id": "safe", "components": [
          {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        "children": [
          {"name": "Reset", "components": [
             {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
              "anchoredPosition": [-20, -20], "sizeDelta": [160, 160]},
             {"type": "Image", "color": "#FF704380", "cornerRadius": 24, "raycastTarget": true},
             {"type": "Button", "interactable": false}]},
          {"name": "Title", "components": [
             {"type": "UIRect"},
             {"type": "Text", "text": "Stage 1", "fontSize": 72, "alignment": "UpperLeft",
              "color": [1, 1, 1]}]}]}]},
    {"name": "Camera", "components": [
       {"type": "TweenAnimation", "duration": 0.3, "strength": [0.5, 0.5, 0], "vibrato": 20},
       {"type": "AudioListener"},
       {"type": "AudioSource", "clip": "Beep", "loop": true, "volume": 0.3, "playOnAwake": false}]}
  ]})");
  Scene& s = engine_.scenes().loadScene("Game");
  // Root objects keep the order of the JSON array: Canvas is 0 and Camera is 1.
  GameObject& canvasObject = *s.rootObjects()[0];
  const auto* canvas = canvasObject.getComponent<ui::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->referenceResolution, Vec2(720, 1280));
  EXPECT_EQ(canvas->screenMatchMode, ui::ScreenMatchMode::Expand);
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);
  EXPECT_EQ(canvas->sortingOrder, 2);
  Transform& safe = *canvasObject.transform().find("Safe");
  EXPECT_EQ(safe.gameObject().getComponent<ui::UIRect>()->anchorMax, Vec2(1, 1));
  GameObject& reset = canvasObject.transform().find("Safe/Reset")->gameObject();
  EXPECT_EQ(reset.getComponent<ui::UIRect>()->anchoredPosition, Vec2(-20, -20));
  // The last two hex digits of the colour are alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(reset.getComponent<ui::Image>()->color.a, 128 / 255.0, 1e-6);
  EXPECT_EQ(reset.getComponent<ui::Image>()->cornerRadius, 24);
  EXPECT_FALSE(reset.getComponent<ui::Button>()->interactable());
  const auto* title =
      canvasObject.transform().find("Safe/Title")->gameObject().getComponent<ui::Text>();
  EXPECT_EQ(title->text(), "Stage 1");
  EXPECT_EQ(title->alignment, ui::TextAlignment::UpperLeft);
  EXPECT_EQ(title->fontSize, 72);

  GameObject& camera = *s.rootObjects()[1];
  const auto* shake = camera.getComponent<tween::TweenAnimation>();
  EXPECT_FLOAT_EQ(shake->duration, 0.3f);
  EXPECT_EQ(shake->vibrato, 20);
  const auto* source = camera.getComponent<audio::AudioSource>();
  // The scene says just "Beep", so a non-null clip shows that the name was resolved to the file
  // under sounds. The assertion also ends the test before a null clip could be dereferenced.
  ASSERT_TRUE(source->clip());
  EXPECT_FLOAT_EQ(source->clip()->length(), 0.2f);
  EXPECT_TRUE(source->loop());
  EXPECT_FLOAT_EQ(source->volume(), 0.3f);
  EXPECT_FALSE(source->isPlaying()) << "playOnAwake off";
  EXPECT_EQ(engine_.audio().listenerCount(), 1);
}

TEST_F(ContentTypesTest, BadValuesNameTheObjectAndTheField) {
  struct Case {
    const char* component;
    const char* field;
  };
  // The rows are an enum name that does not exist, an unknown key, a clip with no file behind it
  // and a fraction where a whole number is needed. An unknown key is thus an error and is not
  // skipped.
  const Case cases[] = {
      {R"({"type": "Text", "alignment": "Centre"})", "Text.alignment"},
      {R"({"type": "UIRect", "anchors": [0, 0]})", "UIRect.anchors"},
      {R"({"type": "AudioSource", "clip": "Missing"})", "AudioSource.clip"},
      {R"({"type": "TweenAnimation", "vibrato": 2.5})", "TweenAnimation.vibrato"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // The fragment becomes the one component of a root object, which is why the expected path is
    // that object's bare name.
    scene(std::string(R"({"objects": [{"name": "Panel", "components": [)") + c.component + "]}]}");
    try {
      engine_.scenes().loadScene("Game");
      // Reached when nothing was thrown. It records a failure without leaving the loop, so the
      // remaining rows still run.
      ADD_FAILURE() << "loaded";
    } catch (const content::ContentError& e) {
      EXPECT_EQ(e.objectPath(), "Panel");
      EXPECT_EQ(e.field(), c.field);
    }
  }
}

}  // namespace
}  // namespace engine
