// The GL ES renderer, drawn offscreen and read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Screen.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine::test {
namespace {

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kMagenta{1, 0, 1, 1};

using GlRendererTest = GlTest;

TEST_F(GlRendererTest, TheScreenIsTheDrawableAndImageEffectsAreSupported) {
  EXPECT_EQ(engine_->render().screen().width(), 540);
  EXPECT_EQ(engine_->render().screen().height(), 960);
  EXPECT_TRUE(engine_->render().renderer().supportsImageEffects());
  EXPECT_TRUE(engine_->render().renderer().isShaderSupported(Shader::Fade));
  const render::Image& image = frame();
  EXPECT_EQ(image.width, 540);
  EXPECT_EQ(image.height, 960);
}

// Winding and culling: each built-in mesh shows its front to a camera in front of it, and a
// single-sided quad seen from behind shows nothing unless its material is double-sided.
TEST_F(GlRendererTest, BuiltinMeshesShowTheirFrontsAndBackFacesAreCulled) {
  struct Case {
    const char* mesh;
    bool fromBehind;  // camera at +Z looking back at -Z (the quad's back)
    bool doubleSided;
    Vec3 sample;  // where on the object to look, in object units
    bool visible;
  } cases[] = {
      {"Box", false, false, {0, 0, 0}, true},      {"Sphere", false, false, {0, 0, 0}, true},
      {"Cylinder", false, false, {0, 0, 0}, true}, {"Capsule", false, false, {0, 0, 0}, true},
      {"Plane", false, false, {0, 0, 0}, true},    {"Disc", false, false, {0, 0, 0}, true},
      {"Ring", false, false, {0.45f, 0, 0}, true}, {"Ring", false, false, {0, 0, 0}, false},
      {"Quad", false, false, {0, 0, 0}, true},     {"Quad", true, false, {0, 0, 0}, false},
      {"Quad", true, true, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mesh) + (c.fromBehind ? " from behind" : "") +
                 (c.doubleSided ? " double-sided" : ""));
    const bool flat = std::string(c.mesh) == "Plane" || std::string(c.mesh) == "Disc" ||
                      std::string(c.mesh) == "Ring";
    GameObject& cameraObject = GameObject::Create(engine_->context(), "Camera");
    // Flat meshes face up and are seen from above; the others from the -Z side (the quad's
    // front), or from +Z for the back.
    if (flat) {
      cameraObject.transform().setPosition({0, 10, 0});
      cameraObject.transform().setLocalEulerAngles({90, 0, 0});
    } else if (c.fromBehind) {
      cameraObject.transform().setPosition({0, 0, 10});
      cameraObject.transform().setLocalEulerAngles({0, 180, 0});
    } else {
      cameraObject.transform().setPosition({0, 0, -10});
    }
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographic(true);
    camera.setClearColor(kBlack);
    GameObject& object = shape(c.mesh, {0, 0, 0}, kGreen, 4);
    object.getComponent<MeshRenderer>()->material().setDoubleSided(c.doubleSided);
    const render::Image& image = frame();
    EXPECT_TRUE(Shows(At(image, camera, c.sample * 4.0f), c.visible ? kGreen : kBlack));
    GameObject::DestroyImmediate(&object);
    GameObject::DestroyImmediate(&cameraObject);
  }
}

TEST_F(GlRendererTest, ObjectsOnLayersOutsideTheCullingMaskAreNotDrawn) {
  Camera& camera = topCamera();
  shape("Box", {-1.5f, 0, 0}, kGreen, 1, 0);
  shape("Box", {1.5f, 0, 0}, kBlue, 1, 8);
  struct Case {
    int32_t mask;
    bool seesLayer0, seesLayer8;
  } cases[] = {
      {-1, true, true}, {~(1 << 8), true, false}, {1 << 8, false, true}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    camera.setCullingMask(c.mask);
    const render::Image& image = frame();
    EXPECT_TRUE(Shows(At(image, camera, {-1.5f, 0, 0}), c.seesLayer0 ? kGreen : kBlack));
    EXPECT_TRUE(Shows(At(image, camera, {1.5f, 0, 0}), c.seesLayer8 ? kBlue : kBlack));
  }
}

TEST_F(GlRendererTest, FadePassMixesTheImageTowardsItsColourByValue) {
  Camera& camera = topCamera({0.2f, 0.4f, 0.6f, 1});
  shape("Box", {0, 0, 0}, kGreen, 3);
  const render::Image plain = frame();

  auto fade = Material::Create(Shader::Fade, kMagenta);
  float value = 0;
  const Camera::PassId pass =
      camera.addPostRenderPass(fade, [&value](Material& m) { m.SetFloat("_Value", value); });

  // 0 leaves the image exactly as without the pass, which is then not drawn at all.
  const render::Image& unchanged = frame();
  EXPECT_EQ(stats().passes, 0);
  ASSERT_EQ(unchanged.rgba.size(), plain.rgba.size());
  size_t differing = 0;
  for (size_t i = 0; i < plain.rgba.size(); ++i)
    differing += std::abs(int(plain.rgba[i]) - int(unchanged.rgba[i])) > 1 ? 1 : 0;
  EXPECT_EQ(differing, 0u);

  // 1 covers every pixel with the fade colour.
  value = 1;
  const render::Image& covered = frame();
  size_t notCovered = 0;
  for (int y = 0; y < covered.height; ++y)
    for (int x = 0; x < covered.width; ++x) notCovered += Shows(covered.at(x, y), kMagenta) ? 0 : 1;
  EXPECT_EQ(notCovered, 0u);
  EXPECT_EQ(stats().passes, 1);

  // Half way mixes the two.
  value = 0.5f;
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, 0}), {0.5f, 0.5f, 0.5f, 1}));

  // A disabled pass draws nothing; the camera draws straight onto the screen.
  value = 1;
  camera.setPostRenderPassEnabled(pass, false);
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, 0}), kGreen));
  EXPECT_EQ(stats().passes, 0);
}

TEST_F(GlRendererTest, CamerasDrawInDepthOrderAndDepthClearKeepsWhatIsBelow) {
  Camera& back = topCamera(kRed);
  back.setCullingMask(1 << 0);
  Camera& front = topCamera(kBlack);
  front.setCullingMask(1 << 9);
  front.setClearFlags(CameraClearFlags::Depth);
  front.setDepth(1);
  shape("Box", {-1.5f, 0, 0}, kGreen, 1, 0);
  shape("Box", {1.5f, 0, 0}, kBlue, 1, 9);

  const render::Image& both = frame();
  EXPECT_EQ(stats().cameras, 2);
  EXPECT_TRUE(Shows(At(both, back, {0, 0, 4}), kRed));
  EXPECT_TRUE(Shows(At(both, back, {-1.5f, 0, 0}), kGreen));
  EXPECT_TRUE(Shows(At(both, back, {1.5f, 0, 0}), kBlue));

  // A camera with a pass and no colour clear starts its image from what is on screen.
  front.addPostRenderPass(Material::Create(Shader::Fade, kMagenta));
  const render::Image& throughPass = frame();
  EXPECT_TRUE(Shows(At(throughPass, back, {0, 0, 4}), kRed));
  EXPECT_TRUE(Shows(At(throughPass, back, {-1.5f, 0, 0}), kGreen));

  // Drawn first, the overlay is cleared away by the solid-colour camera.
  front.setDepth(-1);
  const render::Image& swapped = frame();
  EXPECT_TRUE(Shows(At(swapped, back, {1.5f, 0, 0}), kRed));
  EXPECT_TRUE(Shows(At(swapped, back, {-1.5f, 0, 0}), kGreen));
}

// The kept picture reaches the screen the right way up and with its channels in place,
// whether a frame copies all of it or only where something changed.
TEST_F(GlRendererTest, ThePictureReachesTheScreenUprightWhetherCopiedWholeOrInPart) {
  Camera& camera = topCamera();  // 5.6 wide, 10 high
  shape("Box", {-2, 0, 3}, kRed);     // top left
  shape("Box", {-2, 0, -3}, kBlue);   // bottom left
  GameObject& mover = shape("Box", {2, 0, 3}, kGreen);
  struct Expect {
    Vec3 at;
    Color color;
  };
  const auto check = [&](const render::Image& image, std::initializer_list<Expect> expects) {
    for (const Expect& e : expects)
      EXPECT_TRUE(Shows(At(image, camera, e.at), e.color))
          << "at (" << e.at.x << ", " << e.at.z << ")";
  };
  check(frame(), {{{-2, 0, 3}, kRed}, {{-2, 0, -3}, kBlue}, {{2, 0, 3}, kGreen},
                  {{2, 0, -3}, kBlack}});
  mover.transform().setPosition({2, 0, -3});
  const render::Image& moved = frame();
  EXPECT_LT(stats().redrawnPixels, 540 * 960 / 2) << "only the changed areas are drawn";
  check(moved, {{{-2, 0, 3}, kRed}, {{-2, 0, -3}, kBlue}, {{2, 0, 3}, kBlack},
                {{2, 0, -3}, kGreen}});
  check(frame(), {{{-2, 0, 3}, kRed}, {{-2, 0, -3}, kBlue}, {{2, 0, 3}, kBlack},
                  {{2, 0, -3}, kGreen}});
}

TEST_F(GlRendererTest, DrawsAreGroupedByMaterial) {
  topCamera();
  auto a = Material::Create(Shader::Unlit, kRed);
  auto b = Material::Create(Shader::Lit, kGreen);
  auto c = Material::Create(Shader::Unlit, kBlue);
  const std::shared_ptr<Material> order[] = {a, b, c, a, b, c, a, b, c, a};
  float x = -2.5f;
  for (const auto& m : order) {
    GameObject& go = GameObject::Create(engine_->context(), "Box");
    go.transform().setPosition({x += 0.5f, 0, 0});
    go.transform().setLocalScale(Vec3(0.3f));
    go.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"), m);
  }
  frame();
  EXPECT_EQ(stats().drawCalls, 10);
  EXPECT_EQ(stats().materialChanges, 3);
}

TEST_F(GlRendererTest, AChangedMeshIsUploadedAgainBeforeItsNextDraw) {
  Camera& camera = topCamera();
  auto mesh = std::make_shared<Mesh>(meshes::Box());
  GameObject& go = GameObject::Create(engine_->context(), "Rebuilt");
  go.addComponent<MeshRenderer>(nullptr, Material::Create(Shader::Unlit, kGreen));
  go.addComponent<MeshFilter>().setMesh(mesh);
  go.transform().setPosition({-1.5f, 0, 0});
  frame();
  EXPECT_TRUE(Shows(At(frame(), camera, {-1.5f, 0, 0}), kGreen));
  EXPECT_EQ(stats().meshUploads, 0) << "an unchanged mesh is not uploaded again";

  MeshData moved = meshes::Box();
  for (Vec3& p : moved.positions) p.x += 3;
  mesh->swapData(moved);
  const render::Image& image = frame();
  EXPECT_EQ(stats().meshUploads, 1);
  EXPECT_TRUE(Shows(At(image, camera, {-1.5f, 0, 0}), kBlack));
  EXPECT_TRUE(Shows(At(image, camera, {1.5f, 0, 0}), kGreen));
}

// A mesh edited at its end sends only that end, into the buffers it has while it fits, and
// shows the same as a mesh uploaded whole.
TEST_F(GlRendererTest, AMeshEditedAtItsEndUploadsOnlyThatEnd) {
  Camera& camera = topCamera();
  // Boxes in a row along Z, each its own 36 vertices; `at` says where each one sits.
  auto boxes = [](std::initializer_list<float> at) {
    MeshData d;
    for (const float x : at) {
      MeshData box = meshes::Box();
      const auto base = static_cast<uint32_t>(d.positions.size());
      for (Vec3& p : box.positions) d.positions.push_back(p + Vec3(0, 0, x));
      d.normals.insert(d.normals.end(), box.normals.begin(), box.normals.end());
      for (uint32_t i : box.indices) d.indices.push_back(base + i);
    }
    return d;
  };
  auto mesh = std::make_shared<Mesh>(boxes({-3, -1.5f}));
  GameObject& go = GameObject::Create(engine_->context(), "Row");
  go.addComponent<MeshRenderer>(nullptr, Material::Create(Shader::Unlit, kGreen));
  go.addComponent<MeshFilter>().setMesh(mesh);
  frame();
  const int64_t whole = stats().meshUploadBytes;
  ASSERT_GT(whole, 0);

  struct Step {
    const char* what;
    std::initializer_list<float> boxes;  // afterwards
    bool partial;                        // fits the buffers: only the end is sent
  };
  // Growing past the buffers sends the mesh whole, into buffers with room to grow.
  const Step steps[] = {
      {"the second box moves", {-3, 0}, true},
      {"a third box is appended", {-3, 0, 1.5f}, false},
      {"the third box moves", {-3, 0, 3}, true},
      {"the row grows past the room", {-3, 0, 3, -1.5f, 1.5f, 4.5f}, false},
      {"the row is cut back to one box", {-3}, true},
  };
  for (const Step& step : steps) {
    const MeshData next = boxes(step.boxes);
    const size_t kept = std::min<size_t>(36, next.positions.size());
    mesh->editTail(kept, kept, [&](MeshData& d) { d = next; });
    const render::Image& image = frame();
    EXPECT_EQ(stats().meshUploads, 1) << step.what;
    const int64_t full = static_cast<int64_t>(next.positions.size()) * whole / 72;
    if (step.partial) {
      EXPECT_LT(stats().meshUploadBytes, full) << step.what;
    } else {
      EXPECT_EQ(stats().meshUploadBytes, full) << step.what;
    }
    for (const float x : {-4.5f, -3.0f, -1.5f, 0.0f, 1.5f, 3.0f, 4.5f}) {
      const bool there = std::find(step.boxes.begin(), step.boxes.end(), x) != step.boxes.end();
      EXPECT_TRUE(Shows(At(image, camera, {0, 0, x}), there ? kGreen : kBlack))
          << step.what << ", z " << x;
    }
  }
}

TEST_F(GlRendererTest, LitFacesTurnedToTheLightAreBrighterAndNeverBlack) {
  GameObject& cameraObject = GameObject::Create(engine_->context(), "Camera");
  cameraObject.transform().setPosition({0, 10, -10});
  cameraObject.transform().setLocalEulerAngles({45, 0, 0});
  Camera& camera = cameraObject.addComponent<Camera>();
  camera.setOrthographic(true);
  GameObject& box = GameObject::Create(engine_->context(), "Box");
  box.transform().setLocalScale(Vec3(3));
  const Color orange{1, 0.72f, 0.3f, 1};
  box.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"),
                                 Material::Create(Shader::Lit, orange));

  // Without a light the colour shows as it is.
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 1.5f, 0}), orange));

  GameObject& lightObject = GameObject::Create(engine_->context(), "Light");
  lightObject.transform().setLocalEulerAngles({90, 0, 0});  // straight down
  lightObject.addComponent<Light>();
  const render::Image& image = frame();
  const auto top = At(image, camera, {0, 1.5f, 0});    // faces the light
  const auto side = At(image, camera, {0, 0, -1.5f});  // turned away from it
  EXPECT_GT(int(top[0]) + top[1] + top[2], int(side[0]) + side[1] + side[2] + 30);
  EXPECT_GT(int(side[0]) + side[1] + side[2], 200)
      << "the ambient term keeps shadowed faces bright";
}

}  // namespace
}  // namespace engine::test
