// The order of opaque draws that nothing but the sort separates: it must be the same in
// every run, so it may not depend on where the allocator put things.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "tests/engine/render/GlTestSupport.h"

namespace engine::test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

class DrawOrderTest : public GlTest {
 protected:
  // A material built in slot `at` of storage the fixture owns (it outlives the engine,
  // whose renderers hold the materials until teardown).
  std::shared_ptr<Material> placed(int at, const Color& color) {
    return std::shared_ptr<Material>(new (storage_[at]) Material(Shader::Unlit, color),
                                     [](Material* m) { m->~Material(); });
  }

  alignas(Material) unsigned char storage_[2][sizeof(Material)];
};

TEST_F(DrawOrderTest, CoplanarSurfacesResolveByMaterialCreationNotAddressOrEnableOrder) {
  Camera& camera = topCamera();
  // The later-made material sits at the lower address and its object is enabled first, so
  // an order by address or by enabling disagrees with the order by creation.
  const auto earlier = placed(1, kRed);
  const auto later = placed(0, kGreen);
  ASSERT_LT(later.get(), earlier.get());
  ASSERT_LT(earlier->serial(), later->serial());
  // Two identical boxes in one place: every face of one is coplanar with the other's, and
  // the depth test lets the one drawn last show.
  for (const auto& m : {later, earlier})
    GameObject::Create(engine_->context(), "Box")
        .addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), "Box"), m);
  EXPECT_TRUE(Shows(At(frame(), camera, {0, 0, 0}), kGreen)) << "the later-made material draws last";
}

}  // namespace
}  // namespace engine::test
