/*
 * Turns a camera's pose and lens settings into matrices, and converts between pixels and world
 * points with them. While enabled, the camera sits in the render system's list, from which the
 * renderer takes it. World points go through the view matrix, then the projection, to pixels; the
 * way back inverts the same product, so the two directions match.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/ContentFields.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// The render list hands out camera pointers, so a camera destroyed while still listed must leave
// it here.
Camera::~Camera() { OnDisable(); }

// Does nothing if already listed or if the engine has no renderer. The second argument is this
// object as list member, whose leftRenderList() clears list_, so a later OnDisable() does not
// touch the list.
void Camera::OnEnable() {
  if (list_ || !context().hasRender()) return;
  list_ = &context().render().list();
  list_->addCamera(*this, *this);
}

void Camera::OnDisable() {
  if (!list_) return;
  list_->removeCamera(*this);
  list_ = nullptr;
}

int Camera::pixelWidth() const { return context().render().screen().width(); }
int Camera::pixelHeight() const { return context().render().screen().height(); }
float Camera::aspect() const {
  // Without the casts a 540 x 960 screen would give 0 instead of 0.5625.
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::worldToCameraMatrix() const {
  // The camera's pose without scale; view space is GL's, looking along -Z, so the forward
  // axis is mirrored.
  const Mat4 pose =
      glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  // A point 5 units ahead is at z = 5 after the inverse pose and at -5 after the scale.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic_)
    return glm::ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_,
                      orthographicSize_, near_, far_);
  return glm::perspective(glm::radians(fieldOfView_), a, near_, far_);
}

Ray Camera::ScreenPointToRay(const Vec2& pixels) const {
  const Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  const Vec2 ndc(2.0f * pixels.x / static_cast<float>(pixelWidth()) - 1.0f,
                 2.0f * pixels.y / static_cast<float>(pixelHeight()) - 1.0f);
  // Depths -1 and 1 are GL's near and far planes; the division by w below undoes perspective.
  Vec4 n = inv * Vec4(ndc, -1, 1);
  Vec4 f = inv * Vec4(ndc, 1, 1);
  const Vec3 nearPoint = Vec3(n) / n.w, farPoint = Vec3(f) / f.w;
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec4 clip = projectionMatrix() * worldToCameraMatrix() * Vec4(world, 1);
  const Vec3 ndc = Vec3(clip) / clip.w;
  // z is measured along the forward axis, not taken from the depth range. Behind a perspective
  // camera it is negative and x and y come out mirrored.
  return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
          (ndc.y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()),
          glm::dot(world - transform().position(), transform().forward())};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Ray ray = ScreenPointToRay(Vec2(screen));
  const Vec3 forward = transform().forward();
  // The ray starts on the near plane, not at the camera, and may run at a slant to forward. For z
  // = 10, a near plane at 0.3 and a dot product of 0.8, it is followed for 9.7 / 0.8 = 12.125
  // units.
  const float nearDepth = glm::dot(ray.origin - transform().position(), forward);
  return ray.GetPoint((screen.z - nearDepth) / glm::dot(ray.direction, forward));
}

Camera::PassId Camera::addPostRenderPass(std::shared_ptr<Material> material,
                                         std::function<void(Material&)> beforeDraw) {
  // Ids count up and are not handed out again after a removal, so an old id does not hit a newer
  // pass.
  const PassId id = nextPassId_++;
  passes_.push_back({id, std::move(material), std::move(beforeDraw), true});
  return id;
}

void Camera::removePostRenderPass(PassId id) {
  passes_.erase(std::remove_if(passes_.begin(), passes_.end(),
                               [id](const PostRenderPass& p) { return p.id == id; }),
                passes_.end());
}

void Camera::setPostRenderPassEnabled(PassId id, bool enabled) {
  for (PostRenderPass& p : passes_)
    if (p.id == id) p.enabled = enabled;
}

bool Camera::hasEnabledPostRenderPass() const {
  return std::any_of(passes_.begin(), passes_.end(),
                     [](const PostRenderPass& p) { return p.enabled && p.material; });
}

void Camera::Reflect(content::Fields<Camera>& f) {
  f.optional("orthographic", &Camera::orthographic_)
      .optional("orthographicSize", &Camera::orthographicSize_)
      .optional("fieldOfView", &Camera::fieldOfView_)
      .optional("nearClipPlane", &Camera::near_)
      .optional("farClipPlane", &Camera::far_)
      .optional("clearFlags", &Camera::clearFlags_)
      .optional("clearColor", &Camera::clearColor_)
      .optional("cullingMask", &Camera::cullingMask_)
      .optional("depth", &Camera::depth_)
      .optional("fog", &Camera::fog_)
      .optional("fogColor", &Camera::fogColor_)
      .optional("fogStart", &Camera::fogStart_)
      .optional("fogEnd", &Camera::fogEnd_);
  content::EnabledField(f);
}

}  // namespace engine
