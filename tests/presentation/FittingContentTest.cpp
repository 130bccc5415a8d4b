// The fitting components, the safe-area fitter, the UI camera binding and the drag aid as
// scene files name them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/di/ProjectContext.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "presentation/CanvasCameraBinding.h"
#include "presentation/PerspectiveCameraFitter.h"
#include "presentation/Portrait2DCameraSizeFitter.h"
#include "presentation/SafeAreaFitter.h"
#include "util/Draggable.h"

namespace {

// Gives each test a content root of its own in the temporary folder and loads scenes from it
// through the regular scene reader. A test writes its JSON with scene() and then loads it by the
// same name.
class FittingContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-fitting-content-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier process with the same id may have left, so that only files
    // written by this test are read.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    engine_.resources().SetRoot(root_);
    railsketch::RegisterContentTypes();
    engine_.scenes().setBuilder(engine::content::SceneReader::BuildScene);
  }
  // Scenes go first, while the project context and cached resources their objects may use still
  // exist; the files are removed last.
  void TearDown() override {
    engine_.scenes().destroyAll();
    engine::di::ProjectContext::Reset();
    engine_.resources().ClearCache();
    std::filesystem::remove_all(root_);
  }
  // Opening the stream truncates the file, so a test can write the same name again. The temporary
  // stream closes at the end of the statement, which puts the text on disk before a load reads it.
  void scene(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "scenes" / (name + ".json")) << text;
  }

  std::filesystem::path root_;
  engine::Engine engine_;
};

TEST_F(FittingContentTest, EveryComponentReadsItsFields) {
  // Set before the load, because the expected numbers below all follow from a 1080 by 2340 screen.
  engine_.render().screen().setSize(1080, 2340);
  scene("Fit", R"({"objects": [
    {"name": "Context", "components": [{"type": "SceneContext"}]},
    {"name": "UI Camera", "id": "ui", "components": [{"type": "Camera"},
       {"type": "ObjectBinding", "target": {"object": "ui", "component": "Camera"},
        "contracts": ["Camera"], "id": "UICamera"}]},
    {"name": "Draw Camera", "id": "draw", "tag": "MainCamera",
     "components": [{"type": "Camera", "cullingMask": 63}]},
    {"name": "Sub Camera", "id": "sub", "components": [{"type": "Camera"}]},
    {"name": "Locator", "id": "far", "position": [8, 0, 10]},
    {"name": "Fitter", "components": [
       {"type": "PerspectiveCameraFitter", "_fitMethod": "CameraPositionZ", "_locators": ["far"],
        "_drawCamera": "draw", "_subCameras": ["sub"], "_uiTopOffset": 192}]},
    {"name": "Ortho", "id": "ortho", "components": [
       {"type": "Camera", "orthographic": true, "orthographicSize": 3},
       {"type": "Portrait2DCameraSizeFitter", "_baseScreenSize": [1080, 1920], "_camera": "ortho",
        "_baseOrthographicSize": 10}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasCameraBinding"}],
     "children": [{"name": "Safe", "id": "safe", "components": [
       {"type": "UIRect"}, {"type": "SafeAreaFitter", "safeAreaContent": "safe"}]}]},
    {"name": "Box", "components": [{"type": "Draggable"}]}
  ]})");
  engine::Scene& s = engine_.scenes().loadScene("Fit");
  engine_.runFrame();
  // Searches root objects only, so a child such as "Safe" has to be reached through its parent's
  // transform. A wrong name throws and ends the test instead of returning a null object.
  auto find = [&](const char* name) -> engine::GameObject& {
    for (engine::GameObject* go : s.rootObjects())
      if (go->name() == name) return *go;
    throw std::runtime_error(name);
  };
  auto& draw = *find("Draw Camera").getComponent<engine::Camera>();
  const auto& fitter = *find("Fitter").getComponent<PerspectiveCameraFitter>();
  // The offset is a share of a 1920 unit height: 192 / 1920 is a tenth, and 2340 less 234 leaves
  // 2106.
  EXPECT_NEAR(fitter.screenRect().height, 2106, 1e-3) << "192 of 1920 units taken at the top";
  EXPECT_LT(draw.transform().position().z, 0) << "pulled back, not widened";
  // "CameraPositionZ" fits by moving the camera, so the field of view has to stay at 60 while z
  // changes.
  EXPECT_EQ(draw.fieldOfView(), 60);
  // The sub camera has no position in the scene text, so an equal z shows that the fitter moved it
  // along with the draw camera.
  EXPECT_EQ(find("Sub Camera").transform().localPosition().z, draw.transform().position().z);
  EXPECT_EQ(draw.cullingMask(), 63);
  // The screen is narrower than the 1080 by 1920 base, so the size grows to keep the base width:
  // 10 * 2340 / 1920 = 12.1875. The authored size of 3 is replaced.
  EXPECT_NEAR(find("Ortho").getComponent<engine::Camera>()->orthographicSize(), 12.1875f, 1e-4);
  engine::GameObject& canvas = find("Canvas");
  EXPECT_EQ(canvas.getComponent<CanvasCameraBinding>()->canvas(),
            canvas.getComponent<engine::ui::Canvas>())
      << "an unconfigured binding takes the canvas on its object";
  EXPECT_EQ(canvas.getComponent<engine::ui::Canvas>()->worldCamera(),
            find("UI Camera").getComponent<engine::Camera>());
  // No insets are set here, so the safe area is the whole screen.
  EXPECT_EQ(
      canvas.transform().find("Safe")->gameObject().getComponent<SafeAreaFitter>()->lastSafeArea,
      (engine::Rect{0, 0, 1080, 2340}));
  EXPECT_TRUE(find("Box").getComponent<Draggable>());
}

// Each case breaks one component and expects the error to name the file, the object and the field
// as "Type.field". In the first case _drawCamera is written as null, in the second it is left out,
// and only the latter is expected to be reported as missing.
TEST_F(FittingContentTest, BadFieldsAreErrorsNamingTheFileObjectAndField) {
  const struct {
    const char* component;
    const char* field;
    const char* problem;
  } cases[] = {
      {R"({"type": "PerspectiveCameraFitter", "_fitMethod": "Sideways", "_drawCamera": null})",
       "PerspectiveCameraFitter._fitMethod", "'Sideways' is not a FitMethod"},
      {R"({"type": "PerspectiveCameraFitter", "_uiTopOffset": 1})",
       "PerspectiveCameraFitter._drawCamera", "missing"},
      {R"({"type": "Portrait2DCameraSizeFitter", "_baseScreenSize": [1080],
           "_baseOrthographicSize": 5})",
       "Portrait2DCameraSizeFitter._baseScreenSize", ""},
      {R"({"type": "SafeAreaFitter", "safeAreaContent": "nowhere"})",
       "SafeAreaFitter.safeAreaContent", "nowhere"},
      {R"({"type": "CanvasCameraBinding", "_camera": null})", "CanvasCameraBinding._camera",
       "unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    scene("Bad",
          std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
    try {
      engine_.scenes().loadScene("Bad");
      // Records the failure without leaving the loop, so the remaining cases still run. An
      // exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const engine::content::ContentError& e) {
      // Only the end of the path is compared, since the temporary root in front of it differs from
      // run to run.
      EXPECT_NE(e.file().find("scenes/Bad.json"), std::string::npos);
      EXPECT_EQ(e.objectPath(), "Thing");
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
