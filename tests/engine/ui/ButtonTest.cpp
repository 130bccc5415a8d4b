/*
 * Drives a scripted pointer through whole engine frames and counts the clicks that reach a
 * button's OnClick subscriber. The fixture builds an engine with a scene, a canvas and a button,
 * and its subscriber raises a counter that the tests read back. A test scripts a press, move,
 * release or tap, then calls runFrame, because the click arrives while the frame runs; the count
 * is compared after that. Covered are press and release positions, graphics lying on top, the
 * moment of the click within a frame, destruction during a press and canvas scaling.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/ScreenSetup.h"

namespace engine::ui {
namespace {

// A 1080 x 1920 screen with a 200 x 100 button whose lower-left corner is at (100, 100).
class ButtonFixture {
 public:
  // The scene has to exist before objects are created in it. On this screen the canvas scale is 1,
  // so pointer pixels and canvas units are the same numbers.
  ButtonFixture() {
    engine.scenes().createScene("Main");
    test::SetScreen(engine, 1080, 1920);
    canvasObject = &GameObject::Create(engine.context(), "Canvas");
    canvas = &canvasObject->addComponent<Canvas>();
    buttonObject = &make("Reset", canvasObject->transform(), {100, 100, 200, 100});
    buttonObject->addComponent<Image>();
    button = &buttonObject->addComponent<Button>();
    // The subscriber captures `this`, so a fixture must stay where it was built: a copied or moved
    // one would leave the callback counting into the old object.
    button->OnClick().Subscribe([this](rx::Unit) { ++clicks; });
  }
  // An object whose rectangle is `r` in canvas units (bottom-left anchored).
  GameObject& make(const char* name, Transform& parent, const Rect& r) {
    GameObject& o = GameObject::Create(name, parent);
    auto& rect = o.addComponent<UIRect>();
    // With both anchors and the pivot at (0, 0), anchoredPosition is the lower-left corner
    // measured from the parent's, and sizeDelta is the full size.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.anchoredPosition = {r.x, r.y};
    rect.sizeDelta = {r.width, r.height};
    return o;
  }
  input::ScriptedPointer& pointer() { return engine.input().scripted(); }

  Engine engine;
  GameObject* canvasObject;
  Canvas* canvas;
  GameObject* buttonObject;
  Button* button;
  int clicks = 0;
};

constexpr Vec2 kInside{150, 150};
constexpr Vec2 kOutside{500, 500};

TEST(ButtonClick, OnePerPressAndReleaseOverTheSameLiveInteractableButton) {
  enum Kind { Press, Move, Release, Tap, Wait };
  struct Step {
    Kind kind;
    // Not read for Release and Wait; a release happens wherever the pointer was last put.
    Vec2 at{};
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // one per frame
    int clicks;
    std::function<void(ButtonFixture&)> before = nullptr;
  };
  // The button covers x from 100 up to but not including 300 and y from 100 up to but not
  // including 200, so a tap at (100, 100) counts and one at (300, 200) does not. Leaving the
  // button during a press does not cancel it: what counts is where the press began and where it
  // ended.
  const Case cases[] = {
      {"press and release inside", {{Press, kInside}, {Release}}, 1},
      {"held for a while", {{Press, kInside}, {Wait}, {Wait}, {Release}}, 1},
      {"a tap inside one frame", {{Tap, kInside}, {Wait}}, 1},
      {"released outside", {{Press, kInside}, {Move, kOutside}, {Release}}, 0},
      {"pressed outside, released inside", {{Press, kOutside}, {Move, kInside}, {Release}}, 0},
      {"dragged out and back in",
       {{Press, kInside}, {Move, kOutside}, {Move, kInside}, {Release}},
       1},
      {"two taps in consecutive frames", {{Tap, kInside}, {Tap, kInside}}, 2},
      {"on the edge: minimum edges count", {{Tap, {100, 100}}}, 1},
      {"on the edge: maximum edges do not", {{Tap, {300, 200}}}, 0},
      {"not interactable",
       {{Tap, kInside}},
       0,
       [](ButtonFixture& f) { f.button->setInteractable(false); }},
      {"disabled button",
       {{Tap, kInside}},
       0,
       [](ButtonFixture& f) { f.button->setEnabled(false); }},
      {"inactive button object",
       {{Tap, kInside}},
       0,
       [](ButtonFixture& f) { f.buttonObject->setActive(false); }},
      {"inactive canvas",
       {{Tap, kInside}},
       0,
       [](ButtonFixture& f) { f.canvasObject->setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFixture f;
    if (c.before) c.before(f);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Press:
          f.pointer().pressAt(s.at);
          break;
        case Move:
          f.pointer().moveTo(s.at);
          break;
        case Release:
          f.pointer().release();
          break;
        case Tap:
          f.pointer().tap(s.at);
          break;
        case Wait:
          break;
      }
      f.engine.runFrame();
    }
    EXPECT_EQ(f.clicks, c.clicks);
  }
}

TEST(ButtonClick, GraphicsOnTopBlockUnlessTheyIgnoreThePointerAndChildrenPassTheirPressUp) {
  ButtonFixture f;
  // A label inside the button passes its press up to the button.
  GameObject& label = f.make("Label", f.buttonObject->transform(), {10, 10, 50, 50});
  // The label spans 110 to 160 on both axes, so the tap at (120, 120) and the later ones at
  // kInside all fall on it.
  label.addComponent<Text>().setText("Reset");
  f.pointer().tap({120, 120});
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 1);

  // A panel drawn after the button covers it.
  GameObject& overlay = f.make("Overlay", f.canvasObject->transform(), {0, 0, 1080, 1920});
  Image& image = overlay.addComponent<Image>();
  f.pointer().tap(kInside);
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 1);
  image.raycastTarget = false;
  f.pointer().tap(kInside);
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 2);

  // A canvas of a higher sorting order is on top, wherever it is in the scene.
  GameObject& topObject = GameObject::Create(f.engine.context(), "Top");
  Canvas& top = topObject.addComponent<Canvas>();
  topObject.addComponent<Image>();
  // Below the first canvas, this full-screen image cannot take the tap. At 5 it is in front, and
  // with no button above it in the hierarchy the press leads to no click.
  top.sortingOrder = -1;
  f.pointer().tap(kInside);
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 3) << "beneath";
  top.sortingOrder = 5;
  f.pointer().tap(kInside);
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 3);
  EXPECT_EQ(f.engine.ui().canvases().back(), &top);
}

// Sees, in its own Update, how many clicks have arrived.
class ClickWatcher : public Component {
 public:
  const int* clicks = nullptr;
  std::vector<int> seen;

 protected:
  // Dereferences `clicks` unchecked, so the pointer must be set before the first frame runs.
  void Update() override { seen.push_back(*clicks); }
};

TEST(ButtonClick, ArrivesInTheInputPhaseBeforeTheFramesUpdates) {
  ButtonFixture f;
  auto& watcher = GameObject::Create(f.engine.context(), "Watcher").addComponent<ClickWatcher>();
  watcher.clicks = &f.clicks;
  f.pointer().tap(kInside);
  f.engine.runFrame();
  // One frame gives one entry; a click delivered after the updates would have left a 0 here.
  EXPECT_EQ(watcher.seen, std::vector<int>{1});
}

TEST(ButtonClick, AButtonDestroyedWhilePressedIsNeverClicked) {
  ButtonFixture f;
  f.pointer().pressAt(kInside);
  // The press needs a frame of its own, so that the button is already held when it is destroyed.
  f.engine.runFrame();
  GameObject::Destroy(f.buttonObject);
  f.engine.runFrame();
  f.pointer().release();
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 0);
}

TEST(ButtonClick, FollowsTheCanvasScaleOnAnotherScreen) {
  ButtonFixture f;
  test::SetScreen(f.engine, 540, 960);  // scale 0.5
  f.pointer().tap({60, 60});            // canvas (120, 120)
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 1);
  f.pointer().tap(kInside);  // canvas (300, 300): outside
  f.engine.runFrame();
  EXPECT_EQ(f.clicks, 1);
}

}  // namespace
}  // namespace engine::ui
