// Two sets of resources over the same content folder, as two engines have: each loads, caches
// and shares its own assets and never hands out the other's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/assembly/ContentTypes.h"
#include "engine/content/ContentError.h"
#include "engine/content/ReadContext.h"
#include "engine/content/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Gives each test a content folder of its own, named by process id and test name, so that tests
// running in parallel processes cannot delete each other's files. Both sets of resources point at
// that one folder, so a difference between their assets comes from the sets and not from the
// content.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-resources-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that never reached TearDown could still be
    // here.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "meshes");
    std::ofstream(root_ / "meshes" / "Wedge.json")
        << R"({"type": "Mesh", "positions": [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
              "indices": [0, 1, 2]})";
    std::filesystem::create_directories(root_ / "materials");
    std::ofstream(root_ / "materials" / "Roof.json")
        << R"({"type": "Material", "shader": "Unlit", "color": "#546E7A"})";
    // Done before a test loads anything, since the tests read meshes and materials by their
    // content type.
    RegisterEngineContentTypes();
    first_.SetRoot(root_);
    second_.SetRoot(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  // Default-constructed because the folder's name is not known until SetUp, which then gives both
  // the same root.
  Resources first_, second_;
};

// How a content reader asks one set of resources for an asset, by its kind.
struct Source {
  const char* what;
  std::function<std::shared_ptr<Asset>(Resources&)> get;
};

// Makes a new ReadContext for each call and drops it on return. When two calls give the same
// asset, the sharing must therefore come from the resources and not from state kept in the
// context.
std::shared_ptr<Asset> ReadFor(Resources& resources, const content::Json& value,
                               std::shared_ptr<Asset> (*read)(const content::Json&,
                                                              content::ReadContext&)) {
  content::ReadContext ctx("test.json", &resources);
  return read(value, ctx);
}

// The inner lambdas capture nothing, so they convert to the plain function pointer ReadFor takes.
// Each wraps its result as shared_ptr<Asset> so that meshes and materials fit the same signature.
const Source kSources[] = {
    {"a built-in mesh", [](Resources& r) { return Mesh::Builtin(r, "Box"); }},
    {"a built-in mesh read as a field",
     [](Resources& r) {
       // SetUp writes no Sphere file, so this name has to resolve to a built-in shape, while Wedge
       // and Roof below come from disk.
       return ReadFor(r, "Sphere", [](const content::Json& v, content::ReadContext& c) {
         return std::shared_ptr<Asset>(content::ReadMesh(v, c));
       });
     }},
    {"a mesh asset",
     [](Resources& r) {
       return ReadFor(r, "Wedge", [](const content::Json& v, content::ReadContext& c) {
         return std::shared_ptr<Asset>(content::ReadMesh(v, c));
       });
     }},
    {"a material asset",
     [](Resources& r) {
       return ReadFor(r, "Roof", [](const content::Json& v, content::ReadContext& c) {
         return std::shared_ptr<Asset>(content::ReadMaterial(v, c));
       });
     }},
    {"an inline material",
     [](Resources& r) {
       // A JSON object in place of a name. Two reads of the same description from one set must
       // give the same material, although no file or name identifies it.
       return ReadFor(r, {{"shader", "Unlit"}, {"color", "#FF0000"}},
                      [](const content::Json& v, content::ReadContext& c) {
                        return std::shared_ptr<Asset>(content::ReadMaterial(v, c));
                      });
     }},
};

TEST_F(ResourcesTest, EachSetSharesItsOwnAssetAndNeverTheOthers) {
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.what);
    // Held for the whole pass: a made asset expires once nobody holds it, and asking again would
    // then create a new one.
    const std::shared_ptr<Asset> a = source.get(first_);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(source.get(first_), a) << "asked again of the same resources";
    const std::shared_ptr<Asset> b = source.get(second_);
    ASSERT_NE(b, nullptr);
    // Both assets are still held here, so different addresses really mean two assets and not one
    // address used twice.
    EXPECT_NE(b, a) << "the other resources make their own";
    EXPECT_EQ(source.get(second_), b);
  }
}

TEST_F(ResourcesTest, MadeAssetsLiveWhileHeldAndLoadedOnesWhileTheirResourcesLive) {
  // Weak pointers watch the assets without keeping them alive, and they sit outside the block so
  // that they can be asked after the resources are gone.
  std::weak_ptr<Asset> builtin, inlineMaterial, loaded;
  {
    Resources resources(root_);
    // The returned shared pointer is a temporary that ends with this statement, leaving the weak
    // pointer as the test's only link to the mesh.
    builtin = Mesh::Builtin(resources, "Box");
    content::ReadContext ctx("test.json", &resources);
    inlineMaterial = content::ReadMaterial({{"color", "#00FF00"}}, ctx);
    EXPECT_TRUE(builtin.expired()) << "a shared entry does not keep its asset alive";
    EXPECT_TRUE(inlineMaterial.expired());
    loaded = content::ReadMesh("Wedge", ctx);
    EXPECT_FALSE(loaded.expired()) << "the cache holds what it loaded";
  }
  EXPECT_TRUE(loaded.expired()) << "and lets it go with the resources";
}

TEST_F(ResourcesTest, UnloadingFromOneSetLeavesTheOthersCache) {
  const auto a = first_.Load<Mesh>("Wedge");
  const auto b = second_.Load<Mesh>("Wedge");
  // An entry is found by type and name together, the same pair IsCached takes below.
  first_.Unload(typeid(Mesh), "Wedge");
  EXPECT_FALSE(first_.IsCached(typeid(Mesh), "Wedge"));
  EXPECT_TRUE(second_.IsCached(typeid(Mesh), "Wedge"));
  EXPECT_EQ(second_.Load<Mesh>("Wedge"), b);
  // Since a still holds the old mesh, the newly read one cannot land at its address and pass for
  // it.
  EXPECT_NE(first_.Load<Mesh>("Wedge"), a) << "read again";
}

TEST_F(ResourcesTest, AFileReadWithoutAnEngineFailsAtItsFirstAssetReferenceNamingTheField) {
  // Box would need no file and Wedge would, yet both must fail, because even a built-in is shared
  // through a set of resources.
  for (const char* reference : {"Box", "Wedge"}) {
    SCOPED_TRACE(reference);
    content::ReadContext ctx("alone.json");
    // Puts the field name on the context while the scope lives, which is how the error text comes
    // to contain "mesh".
    content::FieldScope scope(ctx, "mesh");
    try {
      content::ReadMesh(reference, ctx);
      // Reached only if the read did not throw. An exception of another type passes the catch
      // below and fails the test as well.
      ADD_FAILURE() << "expected a content error";
    } catch (const content::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("alone.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("mesh"), std::string::npos) << e.what();
    }
  }
  // A description needs nothing loaded: it is read as a material of its own.
  content::ReadContext ctx("alone.json");
  const auto material = content::ReadMaterial({{"shader", "Unlit"}}, ctx);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), Shader::Unlit);
}

}  // namespace
}  // namespace engine
