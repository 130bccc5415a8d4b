/*
 * Tests the fade first as a timed value with completion streams, then as pixels drawn by the GL
 * renderer. BuildFade reads a camera and its fade from scene JSON into the active scene, so a
 * scene must exist before it is called. A fade-out takes the value from 0 to 1 and a fade-in from
 * 1 to 0, each reporting its end on its own stream. Tests subscribe before they start a fade and
 * count frames from that call.
 */
#include "presentation/FadeEffect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/rx/Subscription.h"
#include "tests/engine/render/GlTestSupport.h"

namespace {

using engine::GameObject;

// A camera with its fade, as the game scene authors it; durations filled in per test.
engine::content::Json FadeCamera(float fadeIn, float fadeOut) {
  auto j = engine::content::Json::parse(R"({
    "name": "Main Camera", "id": "cam", "position": [0, 10, 0], "rotation": [90, 0, 0],
    "components": [
      {"type": "Camera", "orthographic": true, "orthographicSize": 5, "clearColor": "#000000"},
      {"type": "FadeEffect", "_camera": "cam", "_value": 0, "_ease": "Linear",
       "_material": {"shader": "Fade", "color": "#FF00FF"}}
    ]})");
  // Index 1 is the FadeEffect entry of the array above, so reordering the components there would
  // send the durations to the wrong one.
  j["components"][1]["_fadeInDuraion"] = fadeIn;
  j["components"][1]["_fadeOutDuraion"] = fadeOut;
  return j;
}

// The returned reference belongs to an object in the engine's scene, so it must not be used after
// that engine is gone.
FadeEffect& BuildFade(engine::Engine& engine, float fadeIn, float fadeOut) {
  railsketch::RegisterContentTypes();
  GameObject& go = engine::content::SceneReader::BuildTree(FadeCamera(fadeIn, fadeOut), "Game.json",
                                                           nullptr, engine.scenes().activeScene());
  return *go.getComponent<FadeEffect>();
}

// Frames are 1/60 s long: 0.5 s gives 30 frames and 0.25 s gives 15. A duration of 0 still needs
// one frame, because the end is never reported inside the call itself.
TEST(FadeEffect, EachFadeReportsItsEndOnALaterFrameAfterItsDuration) {
  struct Case {
    const char* name;
    bool out;
    float duration;
    int frames;  // frames after the call in which the end is reported
    float endValue;
  } cases[] = {
      {"fade-out of 0 s ends in the next frame", true, 0, 1, 1},
      {"fade-out of 0.5 s", true, 0.5f, 30, 1},
      {"fade-in of 0 s ends in the next frame", false, 0, 1, 0},
      {"fade-in of 0.25 s", false, 0.25f, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine engine;
    engine.scenes().createScene("Game");
    FadeEffect& fade = BuildFade(engine, c.duration, c.duration);
    engine.runFrame();
    int ends = 0, otherEnds = 0;
    engine::rx::Subscription s1 =
        (c.out ? fade.OnFadeOutCompleteAsObservable() : fade.OnFadeInCompleteAsObservable())
            .Subscribe([&](engine::rx::Unit) { ++ends; });
    // Listens to the opposite direction, so a fade that reported on both streams would be caught.
    engine::rx::Subscription s2 =
        (c.out ? fade.OnFadeInCompleteAsObservable() : fade.OnFadeOutCompleteAsObservable())
            .Subscribe([&](engine::rx::Unit) { ++otherEnds; });
    c.out ? fade.FadeOut() : fade.FadeIn();
    EXPECT_EQ(ends, 0) << "never within the call";
    EXPECT_FLOAT_EQ(fade.value(), c.out ? 0.0f : 1.0f) << "starts from the other end at once";
    // Stops one frame short of the end. For the 0 s cases this runs no frames at all, and the
    // check below repeats the one made right after the call.
    engine.runFrames(c.frames - 1);
    EXPECT_EQ(ends, 0) << "not a frame early";
    engine.runFrame();
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(fade.value(), c.endValue);
    // Longer than the longest case of 30 frames, so a fade that looped or reported again would
    // raise the count.
    engine.runFrames(40);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(otherEnds, 0) << "the other stream stays quiet";
  }
}

TEST(FadeEffect, WithoutImageEffectsTheCameraAndFadeAreDisabledButFadesKeepTime) {
  engine::EngineOptions options;
  // Takes image effects away, so nothing can be drawn over the picture, yet code waiting for a
  // fade to end must still be released on time.
  options.video.headlessWithoutImageEffects = true;
  engine::Engine engine(options);
  engine.scenes().createScene("Game");
  FadeEffect& fade = BuildFade(engine, 0.5f, 0.5f);
  EXPECT_FALSE(fade.IsSupported());
  engine.runFrame();
  EXPECT_FALSE(fade.enabled());
  EXPECT_FALSE(fade.gameObject().getComponent<engine::Camera>()->enabled());

  int ends = 0;
  engine::rx::Subscription s =
      fade.OnFadeOutCompleteAsObservable().Subscribe([&](engine::rx::Unit) { ++ends; });
  fade.FadeOut();
  // 29 of the 30 frames that 0.5 s takes; the next one must report the end although the component
  // is disabled.
  engine.runFrames(29);
  EXPECT_EQ(ends, 0);
  engine.runFrame();
  EXPECT_EQ(ends, 1);
}

// The fade as the player sees it, through the GL renderer in an offscreen window.
class FadeEffectPixels : public engine::test::GlTest {};

TEST_F(FadeEffectPixels, FullFadeCoversTheScreenWithTheFadeColourAndNoFadeLeavesItUnchanged) {
  // With durations of 0, one rendered frame is enough to bring each fade to its end value.
  FadeEffect& fade = BuildFade(*engine_, 0, 0);
  ASSERT_TRUE(fade.IsSupported());
  const engine::Camera& camera = *fade.gameObject().getComponent<engine::Camera>();
  // The green box sits at the origin, while (4, 0, 4) shows the black clear colour. Sampling both
  // tells a full cover from one that only tints the box.
  shape("Box", {0, 0, 0}, {0, 1, 0, 1}, 2);
  const engine::Color black{0, 0, 0, 1}, green{0, 1, 0, 1}, magenta{1, 0, 1, 1};

  // Each image is checked before frame() is called again, so the checks do not depend on the
  // earlier picture being kept.
  const engine::render::Image& before = frame();
  ASSERT_TRUE(fade.enabled()) << "supported: the fade stays on";
  EXPECT_TRUE(engine::test::Shows(At(before, camera, {0, 0, 0}), green));
  EXPECT_TRUE(engine::test::Shows(At(before, camera, {4, 0, 4}), black));

  fade.FadeOut();  // "_Value" reaches 1 in the next frame, before the camera draws
  const engine::render::Image& covered = frame();
  EXPECT_FLOAT_EQ(fade.value(), 1);
  EXPECT_TRUE(engine::test::Shows(At(covered, camera, {0, 0, 0}), magenta));
  EXPECT_TRUE(engine::test::Shows(At(covered, camera, {4, 0, 4}), magenta));
  EXPECT_TRUE(engine::test::Shows(covered.at(0, 0), magenta)) << "the corner too";

  fade.FadeIn();
  const engine::render::Image& revealed = frame();
  EXPECT_FLOAT_EQ(fade.value(), 0);
  EXPECT_TRUE(engine::test::Shows(At(revealed, camera, {0, 0, 0}), green));
  EXPECT_TRUE(engine::test::Shows(At(revealed, camera, {4, 0, 4}), black));
}

}  // namespace
