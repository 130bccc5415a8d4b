// Render components, meshes and materials as content: every field is read, equal inline
// materials are one material, and faults name the file, the object and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/ContentFolderTest.h"

namespace engine {
namespace {

// Loads small JSON scenes from the fixture's content folder and checks what the engine makes of
// them. Set-up writes one mesh and one material file, which the scenes name as Wedge and Roof, so
// every file has to be written before loadScene is called. The first test reads a scene that uses
// many fields and compares the getters with the text. The second checks what a light gets for
// fields left out, and the third expects each broken component to raise a ContentError with an
// exact field path.
class RenderContentTest : public engine::test::ContentFolderTest {
 protected:
  // The base set-up runs first because the writes that follow go through the base fixture.
  void SetUp() override {
    ContentFolderTest::SetUp();
    // Two triangles, 0-1-2 and 0-3-1, share positions 0 and 1, and no normals are given. That
    // makes the four positions grow to six vertices on loading, which the Roof object's checks
    // rely on.
    write("meshes/Wedge.json",
          R"({"type": "Mesh", "positions": [[0, 0, 0], [0, 1, 0], [1, 0, 0], [0, 0, 1]],
      "indices": [0, 1, 2, 0, 3, 1], "colors": ["#FF0000", "#00FF00", "#0000FF", "#FFFFFF"]})");
    write("materials/Roof.json", R"({"type": "Material", "shader": "Unlit", "color": "#546E7A",
      "floats": {"_Value": 0.25, "_Pulse": 2}, "doubleSided": true})");
  }
};

TEST_F(RenderContentTest, EveryRenderComponentReadsItsFields) {
  // The checks fetch these objects by their place in the list, from 0 for Main Camera to 7 for
  // Smoke, so a new object belongs at the end or the indices below must shift.
  write("scenes/Look.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "orthographic": true,
      "orthographicSize": 80, "fieldOfView": 45, "nearClipPlane": 1, "farClipPlane": 900,
      "clearFlags": "Depth", "clearColor": "#87CEEB", "cullingMask": -257, "depth": 2,
      "fog": true, "fogColor": "#FFFFFF", "fogStart": 50, "fogEnd": 400}]},
    {"name": "Off Camera", "components": [{"type": "Camera", "enabled": false}]},
    {"name": "Sun", "components": [{"type": "Light", "color": "#FFF0E0", "intensity": 0.8,
      "ambientColor": [0.5, 0.5, 0.6], "ambientIntensity": 0.9, "groundAmbientColor": "#808000",
      "shadows": false, "shadowStrength": 0.7}]},
    {"name": "House", "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#FFB74D"}}]},
    {"name": "House2", "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#FFB74D"}}]},
    {"name": "Roof", "components": [{"type": "MeshRenderer", "mesh": "Wedge", "material": "Roof"}]},
    {"name": "Rail", "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
      {"type": "MeshRenderer", "castShadows": false, "receiveShadows": false}]},
    {"name": "Smoke", "components": [{"type": "ParticleSystem", "count": 12, "lifetime": 2, "speedMin": 1,
      "speedMax": 3, "size": 2, "endSize": 0.2, "colors": ["#333333", "#FF7043"], "gravity": -2,
      "shape": "Cone", "coneAngle": 30, "radius": 1.5, "playOnAwake": false,
      "material": {"shader": "Unlit"}}]}
  ]})");
  Scene& scene = engine_.scenes().loadScene("Look");
  // at() throws on an index past the end, so an object that was not loaded fails the test instead
  // of reading stray memory.
  auto object = [&](size_t i) -> GameObject& { return *scene.rootObjects().at(i); };

  Camera* camera = object(0).getComponent<Camera>();
  // An assertion, not an expectation, since the lines below dereference the pointer.
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(engine_.render().list().mainCamera(), camera);
  EXPECT_TRUE(camera->orthographic());
  EXPECT_FLOAT_EQ(camera->orthographicSize(), 80);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 45);
  EXPECT_FLOAT_EQ(camera->nearClipPlane(), 1);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 900);
  EXPECT_EQ(camera->clearFlags(), CameraClearFlags::Depth);
  // The last byte of #87CEEB is 0xEB, which is 235, so blue is 235 / 255, about 0.922.
  EXPECT_NEAR(camera->clearColor().b, 235 / 255.0f, 1e-6f);
  // The mask -257 has every bit set except bit 8, because 256 is 1 << 8 and -257 is its
  // complement. Layer 8 is therefore hidden while its neighbour 9 is still seen.
  EXPECT_FALSE(camera->seesLayer(8));
  EXPECT_TRUE(camera->seesLayer(9));
  EXPECT_FLOAT_EQ(camera->depth(), 2);
  EXPECT_TRUE(camera->fog());
  EXPECT_FLOAT_EQ(camera->fogEnd(), 400);
  EXPECT_FALSE(object(1).getComponent<Camera>()->enabled());
  // Off Camera does have its component, as the line above shows, but a disabled camera is not
  // listed, so only one remains.
  EXPECT_EQ(engine_.render().list().cameras().size(), 1u);

  Light* light = object(2).getComponent<Light>();
  EXPECT_EQ(engine_.render().list().mainLight(), light);
  EXPECT_FLOAT_EQ(light->intensity(), 0.8f);
  // This colour is written as an array of numbers and the light's others as hex strings; both
  // forms are accepted.
  EXPECT_FLOAT_EQ(light->ambientColor().b, 0.6f);
  EXPECT_FLOAT_EQ(light->ambientIntensity(), 0.9f);
  // In #808000 the green byte is 0x80, or 128, and the blue byte is 0.
  EXPECT_NEAR(light->groundAmbientColor().g, 128 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(light->groundAmbientColor().b, 0);
  EXPECT_FALSE(light->shadows());
  EXPECT_FLOAT_EQ(light->shadowStrength(), 0.7f);

  MeshRenderer* house = object(3).getComponent<MeshRenderer>();
  MeshRenderer* house2 = object(4).getComponent<MeshRenderer>();
  // This compares pointers: asking for the same built-in name from the same resources must give
  // the mesh the scene already uses.
  EXPECT_EQ(house->mesh(), Mesh::Builtin(engine_.resources(), "Box"));
  EXPECT_EQ(house->sharedMaterial(), house2->sharedMaterial())
      << "equal inline materials are shared";
  // The inline material names no shader, so this is the default.
  EXPECT_EQ(house->sharedMaterial()->shader(), Shader::Lit);
  // Asking for material() gives this renderer a copy of its own before the colour is set. Writing
  // through the shared one would turn House2 red as well.
  house->material().setColor({1, 0, 0, 1});
  EXPECT_NE(house->sharedMaterial(), house2->sharedMaterial())
      << "an object's own material is a copy";
  // House2 must still have #FFB74D: red 0xFF gives 1.0 and green 0xB7, or 183, gives about 0.718.
  // The red written to House has green 0, so the green check is the one that would notice a leak.
  EXPECT_NEAR(house2->sharedMaterial()->color().r, 1.0f, 1e-6f);
  EXPECT_NEAR(house2->sharedMaterial()->color().g, 0xB7 / 255.0f, 1e-6f);

  MeshRenderer* roof = object(5).getComponent<MeshRenderer>();
  const Mesh& wedge = *roof->mesh();
  // Two triangles of three corners make 6; keeping the shared positions would have left 4. The
  // colours must be spread out the same way to stay matched to their vertices.
  EXPECT_EQ(wedge.vertices().size(), 6u) << "without normals every triangle gets its own vertices";
  EXPECT_EQ(wedge.data().colors.size(), 6u);
  const Material& roofMaterial = *roof->sharedMaterial();
  EXPECT_EQ(roofMaterial.shader(), Shader::Unlit);
  EXPECT_TRUE(roofMaterial.doubleSided());
  EXPECT_FLOAT_EQ(roofMaterial.GetFloat("_Value"), 0.25f);
  EXPECT_FLOAT_EQ(roofMaterial.GetFloat("_Pulse"), 2);
  // The second argument comes back when the material holds no float of that name.
  EXPECT_FLOAT_EQ(roofMaterial.GetFloat("_Missing", -1), -1);

  GameObject& rail = object(6);
  // Rail's renderer names no mesh of its own, so it has to find the one on the MeshFilter beside
  // it. drawMesh() returns a plain pointer, hence the get() on the filter's side.
  EXPECT_EQ(rail.getComponent<MeshRenderer>()->drawMesh(),
            rail.getComponent<MeshFilter>()->mesh().get())
      << "the filter's mesh is the one drawn";
  EXPECT_FALSE(rail.getComponent<MeshRenderer>()->castShadows());
  EXPECT_FALSE(rail.getComponent<MeshRenderer>()->receiveShadows());
  // House leaves both shadow fields out, so this checks the defaults against the explicit false
  // values on Rail.
  EXPECT_TRUE(house->castShadows()) << "shadows are on unless switched off";
  EXPECT_TRUE(house->receiveShadows());

  ParticleSystem* smoke = object(7).getComponent<ParticleSystem>();
  const ParticleSystem::Settings& s = smoke->settings();
  EXPECT_EQ(s.count, 12);
  EXPECT_FLOAT_EQ(s.endSize, 0.2f);
  EXPECT_EQ(s.colors.size(), 2u);
  EXPECT_EQ(s.shape, ParticleShape::Cone);
  EXPECT_FLOAT_EQ(s.radius, 1.5f);
  // The scene sets playOnAwake to false, so loading alone must not start the burst.
  EXPECT_FALSE(smoke->isPlaying()) << "not played on awake";
  EXPECT_EQ(smoke->drawMaterial()->shader(), Shader::Unlit);
  EXPECT_FALSE(smoke->castShadows()) << "bursts cast no shadows";
}

// Without a ground colour the ambient light is the same from every side.
TEST_F(RenderContentTest, TheGroundAmbientIsTheSkyColourUnlessGiven) {
  // The light gives one colour and nothing else, so the ground colour and both shadow values
  // checked below come from defaults.
  write("scenes/Sky.json", R"({"objects": [{"name": "Sun", "components": [{"type": "Light",
    "ambientColor": "#336699"}]}]})");
  engine_.scenes().loadScene("Sky");
  const Light* light = engine_.render().list().mainLight();
  ASSERT_NE(light, nullptr);
  // Blue is 0x99, or 0.6, on both sides; a ground colour left at black would fail here.
  EXPECT_FLOAT_EQ(light->groundAmbientColor().b, light->ambientColor().b);
  EXPECT_TRUE(light->shadows());
  EXPECT_FLOAT_EQ(light->shadowStrength(), 1);
}

TEST_F(RenderContentTest, FaultsNameTheFileTheObjectAndTheField) {
  // With two positions the valid indices are 0 and 1, so the third entry, indices[2] with value 2,
  // is the first bad one. The fault lies in this file but surfaces through the renderer that names
  // the mesh.
  write("meshes/Broken.json",
        R"({"type": "Mesh", "positions": [[0, 0, 0], [1, 0, 0]], "indices": [0, 1, 2]})");
  struct Case {
    // The component's JSON, placed as it stands into the scene text below.
    const char* component;
    // The full dotted path, compared exactly, including keys nested in an inline material.
    const char* field;
    // Only a part of the message, so wording around it may change without breaking the case.
    const char* problem;
  } cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "MeshRenderer.mesh",
       "'Teapot' is neither a built-in mesh (Box, RoundedBox, Plane, Quad, Cylinder, Capsule, "
       "Sphere, Disc, Ring)"},
      {R"({"type": "MeshRenderer", "mesh": "Broken"})", "MeshRenderer.mesh",
       "meshes/Broken.json: field 'indices[2]': 2 is past the 2 positions"},
      {R"({"type": "MeshRenderer", "material": {"colour": "#FFFFFF"}})",
       "MeshRenderer.material.colour", "unknown field"},
      {R"({"type": "MeshRenderer", "material": {"shader": "Shiny"}})",
       "MeshRenderer.material.shader", "'Shiny' is not a Shader (one of: Lit, Unlit, Fade)"},
      {R"({"type": "MeshRenderer", "material": {"floats": {"_Value": "high"}}})",
       "MeshRenderer.material.floats._Value", "expected a number"},
      {R"({"type": "MeshRenderer", "material": "Nowhere"})", "MeshRenderer.material",
       "no Material asset named 'Nowhere'"},
      {R"({"type": "Camera", "clearFlags": "Sky"})", "Camera.clearFlags",
       "'Sky' is not a CameraClearFlags"},
      {R"({"type": "ParticleSystem", "shape": "Cube"})", "ParticleSystem.shape",
       "'Cube' is not a ParticleShape"},
      {R"({"type": "Light", "enabled": 1})", "Light.enabled", "expected true or false"},
      {R"({"type": "Light", "shadows": "soft"})", "Light.shadows", "expected true or false"},
      {R"({"type": "Light", "shadowStrength": 1.5})", "Light.shadowStrength",
       "expected a number from 0 to 1"},
      {R"({"type": "Light", "groundAmbientColor": "green"})", "Light.groundAmbientColor", ""},
      {R"({"type": "MeshRenderer", "castShadows": "yes"})", "MeshRenderer.castShadows",
       "expected true or false"},
      {R"({"type": "MeshRenderer", "receiveShadows": 0})", "MeshRenderer.receiveShadows",
       "expected true or false"},
  };
  // Each case overwrites the same scene file, so a load has to read the new text to report the
  // right fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    write("scenes/Bad.json",
          std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
    // The error is caught by hand because its separate parts are checked. An exception of another
    // type passes this handler and fails the test.
    try {
      engine_.scenes().loadScene("Bad");
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const content::ContentError& e) {
      // Searched for rather than compared, so the path may have a folder in front. For the broken
      // mesh this still names the scene, while the mesh file appears in the problem text.
      EXPECT_NE(e.file().find("scenes/Bad.json"), std::string::npos);
      EXPECT_EQ(e.objectPath(), "Thing");
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
