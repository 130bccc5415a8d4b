/*
 * Tests how scenes, prefabs and assets are read from JSON into live objects, and how faults in
 * them are reported. Small reflected types stand for real content: Reflect tells the reader which
 * fields exist, and the fixture registers the types by name and writes the files to a temporary
 * folder. A load creates the objects, fills their fields, resolves references between them,
 * validates and only then wakes them. A failed load throws a ContentError with file, object path,
 * field and problem, and the tests check that no object or cache entry remains.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"

namespace engine {
namespace {

// Content may name a value by its registered string or give its number; a number that matches
// neither of these is an error.
enum class Way { Forward = 0, Backward = 1 };

class Palette : public Asset {
 public:
  std::vector<Color> colors;
  // Counts OnLoaded calls on this one object. A cached asset stays at 1 however often it is asked
  // for, and a reloaded one is a new object that starts again at 0.
  int loads = 0;
  static void Reflect(content::Fields<Palette>& f) { f.required("colors", &Palette::colors); }
  void OnLoaded() override { ++loads; }
};

// A plain struct, neither asset nor component, that is read as a nested object inside Mover. A
// member left out of the JSON keeps its 0.
struct Timing {
  float Duration = 0;
  float Delay = 0;
  static void Reflect(content::Fields<Timing>& f) {
    f.optional("Duration", &Timing::Duration).optional("Delay", &Timing::Delay);
  }
};

// Has one field of each kind the reader must handle: references to a transform, to a list of them
// and to another component, an asset by name, a nested struct, an enum and a color. Only target is
// required, which lets a test break a Mover simply by leaving it out.
class Mover : public Component {
 public:
  float speed = 30;
  Way way = Way::Forward;
  Handle<Transform> target;
  std::vector<Handle<Transform>> stops;
  Handle<Mover> buddy;
  std::shared_ptr<Palette> palette;
  Timing timing;
  Color tint;
  // Records at Awake whether target was already resolved, since the order of filling and waking
  // cannot be seen afterwards.
  bool awakeSawTarget = false;
  // Counts validations: one after the fields are first set, and one more after a prefab copy's
  // overrides.
  int validated = 0;

  static void Reflect(content::Fields<Mover>& f) {
    f.required("target", &Mover::target)
        .optional("speed", &Mover::speed)
        .optional("way", &Mover::way)
        .optional("stops", &Mover::stops)
        .optional("buddy", &Mover::buddy)
        .optional("palette", &Mover::palette)
        .optional("timing", &Mover::timing)
        .optional("tint", &Mover::tint);
  }
  void OnValidate() override { ++validated; }

 protected:
  void Awake() override { awakeSawTarget = target.alive(); }
};

// An asset that holds secrets, as the kit's configuration does.
class Vault : public Asset {
 public:
  std::string key;
  Way way = Way::Forward;
  int count = 0;
  std::vector<std::string> units;
  static void Reflect(content::Fields<Vault>& f) {
    // Every field is optional, so each faulty Vault file fails for the one fault it was given and
    // not for a missing field.
    f.optional("key", &Vault::key)
        .optional("way", &Vault::way)
        .optional("count", &Vault::count)
        .optional("units", &Vault::units);
  }
};

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together give each test its own folder, even when several processes
    // run at once.
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-content-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    for (const char* d : {"scenes", "prefabs", "resources"}) std::filesystem::create_directories(root_ / d);
    engine_.resources().SetRoot(root_);
    RegisterEngineContentTypes();
    // The registry is one for the whole process, so what is registered here outlives the test's
    // engine. Engine and resources, by contrast, are new for each test.
    auto& reg = content::Registry::instance();
    reg.component<Mover>("Mover");
    reg.asset<Palette>("Palette");
    reg.asset<Vault>("Vault");
    // Errors in files of this type must then leave out the values they found.
    reg.markSecret(typeid(Vault));
    reg.enumeration<Way>("Way", {{"Forward", Way::Forward}, {"Backward", Way::Backward}});
    reg.setKnownTags({"Untagged", "Stage", "People"});
    // With this builder, loadScene("Game") reads scenes/Game.json below the root.
    engine_.scenes().setBuilder(content::SceneReader::BuildScene);
    // The two colors use the two accepted notations, a hex string and a list of numbers.
    write("resources/Pastel.json", R"({"type": "Palette", "colors": ["#FFB74D", [0.5, 0.25, 1]]})");
    // The id "self" is used only inside the prefab, where "self/Head" leads from the prefab's root
    // to its child.
    write("prefabs/Person.json", R"({"object": {"name": "Person", "tag": "People", "id": "self",
      "components": [{"type": "Mover", "target": "self/Head", "speed": 4}],
      "children": [{"name": "Head", "position": [0, 3, 0]}]}})");
  }
  void TearDown() override {
    // Clears the tag list in the shared registry, so that tests after this one are not held to the
    // tags chosen here.
    content::Registry::instance().setKnownTags({});
    std::filesystem::remove_all(root_);
  }
  void write(const std::string& rel, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load.
    std::ofstream(root_ / rel) << text;
  }
  std::filesystem::path root_;
  Engine engine_;
};

TEST_F(ContentTest, SceneWithReferencesPrefabCopiesAndAssetsLoadsAndWakesComplete) {
  // Root refers to "station" and "p1" before either is described. That works only if references
  // are resolved after all objects of the file exist, so the order in a file is free.
  write("scenes/Game.json", R"({"objects": [
    {"name": "Root", "id": "root", "tag": "Stage", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Mover", "target": "station/Platform", "way": "Backward", "speed": 2.5,
                     "stops": ["station", "station/Platform", "p1/Head"], "buddy": "p1",
                     "palette": "Pastel", "timing": {"Delay": 0.2}, "tint": "#FF704380"}],
     "children": [{"name": "Station", "id": "station", "active": false,
                   "children": [{"name": "Platform"}]}]},
    // Comments are allowed in content files.
    {"prefab": "Person", "id": "p1", "name": "Rider", "position": [5, 0, 0]}
  ]})");
  Scene& scene = engine_.scenes().loadScene("Game");
  ASSERT_EQ(scene.rootObjects().size(), 2u);
  GameObject& root = *scene.rootObjects()[0];
  EXPECT_EQ(root.tag(), "Stage");
  EXPECT_EQ(root.layer(), 9);
  EXPECT_NEAR(root.transform().eulerAngles().y, 90, 1e-3);
  Mover* m = root.getComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->way, Way::Backward);
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_EQ(m->target->gameObject().name(), "Platform");
  ASSERT_EQ(m->stops.size(), 3u);
  // The reference goes by the id p1, while the path shows the name Rider that the scene gave to
  // the copy.
  EXPECT_EQ(m->stops[2]->gameObject().path(), "Rider/Head");
  EXPECT_TRUE(m->awakeSawTarget) << "fields are set before anything wakes";
  EXPECT_EQ(m->validated, 1);
  EXPECT_FLOAT_EQ(m->timing.Delay, 0.2f);
  // Only Delay is given in the file; the other member keeps its default.
  EXPECT_FLOAT_EQ(m->timing.Duration, 0.0f);
  // The last two hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(m->tint.a, 128 / 255.0, 1e-6);
  ASSERT_TRUE(m->palette);
  EXPECT_NEAR(m->palette->colors[0].r, 1.0, 1e-6);
  EXPECT_FALSE(root.transform().find("Station")->gameObject().activeSelf());

  GameObject& rider = *scene.rootObjects()[1];
  EXPECT_EQ(rider.tag(), "People") << "prefab values stay unless overridden";
  EXPECT_EQ(rider.transform().position(), Vec3(5, 0, 0));
  Mover* riderMover = rider.getComponent<Mover>();
  // The id names an object, but the field wants a Mover, so the reader takes that object's Mover
  // component.
  EXPECT_EQ(m->buddy.get(), riderMover);
  EXPECT_EQ(riderMover->target->gameObject().name(), "Head") << "prefab ids are the prefab's own";
}

TEST_F(ContentTest, PrefabCopyOverridesSetSomeFieldsAndReferToTheCopyingFile) {
  // Two ids spaces meet in the first copy: "friend" in the override is looked up in this scene
  // file, while the target kept from the prefab still follows the prefab's "self".
  write("scenes/Copies.json", R"({"objects": [
    {"name": "Friend", "id": "friend", "components": [{"type": "Mover", "target": "friend"}]},
    {"prefab": "Person", "name": "Fast", "overrides": [{"type": "Mover", "speed": 9, "buddy": "friend"}]},
    {"prefab": "Person", "name": "Plain"}]})");
  Scene& scene = engine_.scenes().loadScene("Copies");
  Mover* fast = scene.rootObjects()[1]->getComponent<Mover>();
  Mover* plain = scene.rootObjects()[2]->getComponent<Mover>();
  EXPECT_FLOAT_EQ(fast->speed, 9);
  EXPECT_EQ(fast->buddy.get(), scene.rootObjects()[0]->getComponent<Mover>());
  EXPECT_EQ(fast->target->gameObject().name(), "Head") << "fields not given keep the prefab's";
  // The first validation followed the prefab's own values, the second the override.
  EXPECT_EQ(fast->validated, 2) << "validated again after the override";
  EXPECT_FLOAT_EQ(plain->speed, 4) << "other copies keep the prefab's value";
  EXPECT_EQ(fast->gameObject().getComponents<Mover>().size(), 1u) << "nothing added";
}

TEST_F(ContentTest, FaultsNameFileObjectAndFieldAndLeaveNothingBehind) {
  // A file nested far deeper than any content, as a hostile or generated file might be.
  const std::string deep =
      R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": )" +
      std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
  // Each scene has one fault. The large numbers are chosen for what a careless conversion would
  // make of them: 1e39 fits a double but not a float, 4294967296 cut to 32 bits would be the valid
  // layer 0, and 18446744073709551615 would turn into -1. The range therefore has to be checked
  // before the value is narrowed.
  struct Case {
    std::string scene;
    // Names joined from the root down. An object without a usable name is given by its place, as
    // in "A/children[1]", and a fault of the whole file has an empty path.
    const char* objectPath;
    // The component type comes first, then the field and, inside a list, the index:
    // "Mover.stops[1]" is the second stop. Fields of the object itself, such as "layer", stand
    // alone.
    const char* field;
    // Part of the message is enough, so the wording around it may change.
    const char* problem;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})", "A",
       "components[0].type", "unknown component type 'NoSuchThing'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": "a", "sped": 1}]}]})",
       "A", "Mover.sped", "unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}]})", "A", "Mover.target",
       "missing required field"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "speed": "fast"}]}]})",
       "A", "Mover.speed", "expected a number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": "nobody"}]}]})",
       "A", "Mover.target", "no object with id 'nobody'"},
      {R"({"objects": [{"name": "A", "id": "a", "children": [{"name": "B", "components": [{"type": "Mover", "target": "a", "stops": ["a", "a/Missing"]}]}]}]})",
       "A/B", "Mover.stops[1]", "has no descendant 'Missing'"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "way": "Sideways"}]}]})",
       "A", "Mover.way", "'Sideways' is not a Way"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "buddy": "b"}]}, {"name": "B", "id": "b"}]})",
       "A", "Mover.buddy", "has no Mover component"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "palette": "Missing"}]}]})",
       "A", "Mover.palette", "no Palette asset named 'Missing'"},
      {R"({"objects": [{"name": "A", "id": "a"}, {"name": "B", "id": "a"}]})", "B", "id",
       "used twice"},
      {R"({"objects": [{"name": "A", "tag": "Nope"}]})", "A", "tag", "unknown tag 'Nope'"},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "A", "colour", "unknown field"},
      {R"({"objects": [{"prefab": "Ghost"}]})", "<prefab copy>", "prefab", "cannot load prefab"},
      {R"({"objects": [{"prefab": "Person", "overrides": [{"type": "Nope"}]}]})", "Person",
       "overrides[0].type", "unknown component type 'Nope'"},
      {R"({"objects": [{"prefab": "Person", "overrides": [{"type": "Mover", "path": "Tail"}]}]})",
       "Person", "overrides[0].path", "no child 'Tail'"},
      {R"({"objects": [{"prefab": "Person", "overrides": [{"type": "Mover", "path": "Head"}]}]})",
       "Person", "overrides[0].type", "'Head' has no Mover to override"},
      {R"({"objects": [{"prefab": "Person", "overrides": [{"type": "Mover", "sped": 1}]}]})",
       "Person/overrides[0]", "Mover.sped", "unknown field"},
      {R"({"objects": [{"name": "A"}], "extra": 1})", "", "extra", "unknown field"},
      {R"({"objects": [{"name": "A", )", "", "", "not valid JSON"},
      // Depth, numbers, null and sizes: each names its place instead of crashing or turning
      // into something else on the way in.
      {deep, "", "", "nested deeper than 64 levels (line 1, column 130)"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "speed": 1e999}]}]})",
       "", "", "a number beyond any range at line 1, column 96"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "speed": 1e39}]}]})",
       "A", "Mover.speed", "beyond the range of the field"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "tint": [1, 1e300, 1]}]}]})",
       "A", "Mover.tint[1]", "beyond the range of the field"},
      {R"({"objects": [{"name": "A", "position": [0, 3.5e38, 0]}]})", "A", "position[1]",
       "beyond the range of the field"},
      {R"({"objects": [{"name": "A", "position": [10000.5, 0, 0]}]})", "A", "position",
       "a position beyond 10000 units"},
      {R"({"objects": [{"name": "A", "scale": [1, 1, -20000]}]})", "A", "scale",
       "a scale beyond 10000 units"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": null}]}]})", "A",
       "Mover.target", "null where a value is required"},
      {R"({"objects": [{"name": "A", "layer": 4294967296}]})", "A", "layer", "from 0 to 31"},
      {R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})", "A", "layer",
       "from 0 to 31"},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Mover", "target": "a", "way": 18446744073709551615}]}]})",
       "A", "Mover.way", "no Way has the value 18446744073709551615"},
      {R"({"objects": [{"name": "A"}, {"name": 7}]})", "objects[1]", "name",
       "expected a string, found 7"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"id": "c"}]}]})", "A/children[1]",
       "name", "missing required field"},
      {R"({"objects": [{"name": "A", "children": [5]}]})", "A/children[0]", "",
       "expected an object description, found 5"},
  };
  for (const Case& c : cases) {
    // Shortened because the deeply nested case is over 200000 characters long.
    SCOPED_TRACE(c.scene.substr(0, 300));
    write("scenes/Bad.json", c.scene);
    // Taken anew for each case, just before the load, so the comparison below covers what this one
    // load left behind.
    const size_t objects = engine_.runtime().objectCount();
    try {
      engine_.scenes().loadScene("Bad");
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const content::ContentError& e) {
      // The scene file is blamed in each case, even where the fault concerns a prefab it copies.
      EXPECT_NE(e.file().find("scenes/Bad.json"), std::string::npos);
      EXPECT_EQ(e.objectPath(), c.objectPath);
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine_.scenes().sceneByName("Bad"), nullptr);
    EXPECT_EQ(engine_.runtime().objectCount(), objects) << "nothing half-loaded stays";
  }
}

TEST_F(ContentTest, PrefabCopiesWakeWhenCompleteAndBrokenPrefabsFailAtLoad) {
  engine_.scenes().createScene("Main");
  auto prefab = engine_.resources().Load<Prefab>("Person");
  // The pose replaces that of the prefab's root. Head sits at (0, 3, 0) below it, so with no
  // rotation it ends up at (1, 3, 2).
  GameObject& copy = prefab->Instantiate(engine_.context(), Vec3(1, 0, 2), Quat(1, 0, 0, 0));
  EXPECT_TRUE(copy.isLive());
  EXPECT_TRUE(copy.getComponent<Mover>()->awakeSawTarget);
  EXPECT_EQ(copy.transform().position(), Vec3(1, 0, 2));
  EXPECT_EQ(copy.transform().find("Head")->position(), Vec3(1, 3, 2));
  // Nothing of the finished copy may remain in the staging scene.
  EXPECT_TRUE(engine_.scenes().stagingScene().rootObjects().empty());

  GameObject& parent = GameObject::Create(engine_.context(), "Parent");
  parent.transform().setPosition({10, 0, 0});
  GameObject& child = prefab->Instantiate(&parent.transform());
  // The prefab gives its root no position, so the local one is 0 and the copy stands exactly where
  // its parent does.
  EXPECT_EQ(child.transform().position(), Vec3(10, 0, 0)) << "a copy under a parent keeps its local pose";

  // The required target is missing. The fault has to show when the prefab is loaded, not at the
  // first copy made of it.
  write("prefabs/Broken.json", R"({"object": {"name": "X", "components": [{"type": "Mover"}]}})");
  const size_t objects = engine_.runtime().objectCount();
  try {
    engine_.resources().Load<Prefab>("Broken");
    ADD_FAILURE();
  } catch (const content::ContentError& e) {
    EXPECT_EQ(e.field(), "Mover.target");
  }
  EXPECT_EQ(engine_.runtime().objectCount(), objects);
  // A failed load leaves no cache entry that a later request could be served from.
  EXPECT_FALSE(engine_.resources().IsCached(typeid(Prefab), "Broken"));
}

TEST_F(ContentTest, AssetsAreCachedByNameAndReloadedAfterUnloading) {
  auto a = engine_.resources().Load<Palette>("Pastel");
  auto b = engine_.resources().Load<Palette>("Pastel");
  // The pointers are equal: the second request gets the same object, not an equal one.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->loads, 1);
  EXPECT_EQ(a->name(), "Pastel");
  EXPECT_EQ(engine_.resources().UnloadUnusedAssets(), 0) << "still held";
  // The handle does not keep the asset alive, so it can watch the asset go once a and b have let
  // it loose.
  Handle<Palette> weak(a.get());
  a.reset();
  b.reset();
  // At least one and not exactly one, as other unused assets may be unloaded along with it.
  EXPECT_GE(engine_.resources().UnloadUnusedAssets(), 1);
  EXPECT_FALSE(weak.alive()) << "an unloaded asset reads as gone through handles";
  auto c = engine_.resources().Load<Palette>("Pastel");
  // This is a new object, so its own counter has seen one load; the old count went with the old
  // object.
  EXPECT_EQ(c->loads, 1);
  EXPECT_TRUE(engine_.resources().IsCached(typeid(Palette), "Pastel"));

  // A name must stay a plain file name: separators and parent folders are refused, so that content
  // cannot be read from outside its folder.
  for (const char* bad : {"../secrets", "a/b", "", ".."}) {
    EXPECT_THROW(engine_.resources().Load<Palette>(bad), content::ContentError) << bad;
  }
  // The file exists and parses, but its type is not the one asked for, and the error names "type"
  // before the other fields matter.
  write("resources/Wrong.json", R"({"type": "Prefab", "colors": []})");
  try {
    engine_.resources().Load<Palette>("Wrong");
    ADD_FAILURE();
  } catch (const content::ContentError& e) {
    EXPECT_EQ(e.field(), "type");
  }
}

TEST_F(ContentTest, ErrorsInAFileOfSecretsNameFileAndFieldButNeverAValue) {
  const std::string secret = "unit-9f8e7d6c5b4a";
  struct Case {
    std::string text;
    // A text that is not valid JSON has no field to name. Where the secret stands as a member
    // name, a fixed phrase takes the place of the name, since naming the field would give it away.
    const char* field;  // empty: a fault of the whole file
  } cases[] = {
      {R"({"type": "Vault", "way": "SECRET"})", "way"},
      {R"({"type": "Vault", "count": "SECRET"})", "count"},
      {R"({"type": "Vault", "units": {"first": "SECRET"}})", "units"},
      {R"({"type": "Vault", "units": ["ok", ["SECRET"]]})", "units[1]"},
      {R"({"type": "Vault", "key": "SECRET)", ""},
      {R"({"type": "Vault", "key": "SECRET" "count": 1})", ""},
      {R"({"type": "Vault", "key": SECRET})", ""},
      {R"({"type": "Vault", "SECRET": 1})", "<a member whose name is not shown>"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Each text contains the six-letter marker once; it is replaced by the value that must not
    // appear in any message.
    text.replace(text.find("SECRET"), 6, secret);
    SCOPED_TRACE(text);
    write("resources/Keys.json", text);
    try {
      engine_.resources().Load<Vault>("Keys");
      ADD_FAILURE() << "loaded a broken file";
    } catch (const content::ContentError& e) {
      EXPECT_NE(e.file().find("resources/Keys.json"), std::string::npos) << e.what();
      EXPECT_EQ(e.field(), c.field) << e.what();
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
      // Parse errors often quote a few characters near the fault, so a message could carry a piece
      // of the value and still pass the check for the whole.
      EXPECT_EQ(std::string(e.what()).find("9f8e"), std::string::npos)
          << "not even a part: " << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
