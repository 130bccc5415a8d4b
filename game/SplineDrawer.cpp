#include "game/SplineDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "app/Constants/LayersConstant.h"
#include "app/Constants/TagsConstant.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/task/Awaitables.h"
#include "util/ListExtensions.h"

namespace Game {

namespace {

// Routes of a stage rarely pass this many points; the buffers start this large so that
// drawing does not reallocate them.
constexpr size_t kReservedPoints = 256;

}  // namespace

void SplineDrawer::Reflect(engine::content::Fields<SplineDrawer>& f) {
  f.required("_drawPointOffset", &SplineDrawer::_drawPointOffset)
      .required("_minPlotPointDistance", &SplineDrawer::_minPlotPointDistance)
      .required("_maxPlotPointDistance", &SplineDrawer::_maxPlotPointDistance)
      .required("_completeAssistDistance", &SplineDrawer::_completeAssistDistance)
      .optional("_eventTrigger", &SplineDrawer::_eventTrigger);
}

void SplineDrawer::SetSettings(const engine::Vec3& drawPointOffset, float minPlotPointDistance,
                               float maxPlotPointDistance, float completeAssistDistance) {
  _drawPointOffset = drawPointOffset;
  _minPlotPointDistance = minPlotPointDistance;
  _maxPlotPointDistance = maxPlotPointDistance;
  _completeAssistDistance = completeAssistDistance;
}

void SplineDrawer::Inject(engine::di::Container& container) {
  _gameCamera = container.Resolve<IGameCamera>();
  _splineComputer = container.Resolve<engine::spline::SplineComputer>();
  _splineMesh = container.Resolve<engine::spline::SplineMesh>();
  _splineMeshFilter = container.Resolve<engine::MeshFilter>();
  Initialize();
}

void SplineDrawer::Initialize() {
  if (_linePoints.capacity() < kReservedPoints) _linePoints.reserve(kReservedPoints);
  if (controlPoints_.capacity() < kReservedPoints) controlPoints_.reserve(kReservedPoints);
  if (pendingRebuilds_.capacity() < 8) pendingRebuilds_.reserve(8);
  if (engine::spline::SplineMesh* mesh = _splineMesh.get()) mesh->setSpline(_splineComputer.get());
}

void SplineDrawer::SetStation(IStation& start, IStation& dest) {
  const auto [first, second] = start.StationSplinePositions();
  _linePoints.push_back(first + _drawPointOffset);
  _linePoints.push_back(second + _drawPointOffset);
  UpdateSpline();
  _destPosition = dest.Position();
  const auto [destFirst, destSecond] = dest.StationSplinePositions();
  _destPoints = {destFirst + _drawPointOffset, destSecond + _drawPointOffset};
}

void SplineDrawer::OnUpdate() {
  if (_complete) return;
  if (!_gameCamera) return;
  const engine::Ray ray = _gameCamera->Ray();
  if (!context().input().GetMouseButton(0)) return;
  engine::RaycastHit hit{};
  if (!engine::Physics::Raycast(context(), ray, hit, kRayDistance, LayerMaskConstant::SplineDrawer))
    return;
  if (!hit.collider || !hit.collider->gameObject().compareTag(TagsConstant::SplineDrawer)) return;
  const engine::Vec3 point = hit.point + _drawPointOffset;
  if (!AddPointIfNotTooClose(point)) return;
  // Measured against the station itself: the draw offset counts towards the distance.
  if (glm::distance(point, _destPosition) < _completeAssistDistance) {
    _complete = true;
    const auto& [a, b] = _destPoints;
    const bool firstNearer = glm::distance(point, a) < glm::distance(point, b);
    const engine::Vec3& nearEnd = firstNearer ? a : b;
    const engine::Vec3& farEnd = firstNearer ? b : a;
    DropPointsPastTheEnd(nearEnd, farEnd);
    _linePoints.push_back(nearEnd);
    _linePoints.push_back(farEnd);
  }
  UpdateSpline();
}

void SplineDrawer::DropPointsPastTheEnd(const engine::Vec3& nearEnd, const engine::Vec3& farEnd) {
  // A finger that finishes on the platform has gone past its near end; joining the rail to
  // that end from there would turn back on itself. Such points go, and the rail runs from
  // the last point before the platform straight onto it. The start platform's two points
  // always stay.
  engine::Vec2 along(farEnd.x - nearEnd.x, farEnd.z - nearEnd.z);
  const float length = glm::length(along);
  if (length < 1e-4f) return;
  along /= length;
  while (_linePoints.size() > 2) {
    const engine::Vec3& p = _linePoints.back();
    const engine::Vec2 offset(p.x - nearEnd.x, p.z - nearEnd.z);
    const float past = glm::dot(offset, along);
    const float aside = std::abs(offset.x * along.y - offset.y * along.x);
    if (past <= 0.0f || aside >= kPlatformBand) break;
    _linePoints.pop_back();
  }
}

bool SplineDrawer::AddPointIfNotTooClose(const engine::Vec3& point) {
  // A route without points has nothing to be near to.
  if (!_linePoints.empty()) {
    const float d = glm::distance(_linePoints.back(), point);
    if (d > _maxPlotPointDistance || d < _minPlotPointDistance) return false;
  }
  _linePoints.push_back(point);
  _pointAdd.OnNext(engine::rx::Unit{});
  return true;
}

void SplineDrawer::UpdateSpline() {
  // The route changes at its end: only the control points from the first that differs are
  // made again, and the spline, when it still has the ones given last time, compares no
  // more than those.
  const size_t common = std::min(controlPoints_.size(), _linePoints.size());
  size_t same = 0;
  while (same < common && controlPoints_[same].position == _linePoints[same]) ++same;
  controlPoints_.resize(same);
  for (size_t i = same; i < _linePoints.size(); ++i) controlPoints_.emplace_back(_linePoints[i]);
  engine::spline::SplineComputer* spline = _splineComputer.get();
  if (!spline) {
    spdlog::warn("SplineDrawer: no route spline to update");
    return;
  }
  const bool asGiven = spline == givenTo_ && spline->version() == givenVersion_;
  spline->SetPoints(controlPoints_, engine::spline::SplineSpace::World, asGiven ? same : 0);
  givenTo_ = spline;
  givenVersion_ = spline->version();
  // The mesh follows on the next frame. Changes within one frame share a rebuild: they
  // would all rebuild from the same, final points.
  const int64_t frame = context().time().frameCount();
  if (pendingRebuilds_.empty() || pendingRebuilds_.back() != frame)
    pendingRebuilds_.push_back(frame);
  if (!rebuilding_.IsValid() || rebuilding_.IsDone()) rebuilding_ = RebuildOnTheNextFrames();
}

// Runs while rebuilds are pending, so a player drawing on every frame keeps the one task
// going and a drawing step allocates nothing for its rebuild.
engine::task::Task<> SplineDrawer::RebuildOnTheNextFrames() {
  while (!pendingRebuilds_.empty()) {
    co_await engine::task::NextFrame(context());
    RunDueRebuilds();
  }
}

void SplineDrawer::RunDueRebuilds() {
  const int64_t now = context().time().frameCount();
  const auto due = std::partition(pendingRebuilds_.begin(), pendingRebuilds_.end(),
                                  [now](int64_t askedIn) { return askedIn >= now; });
  if (due == pendingRebuilds_.end()) return;
  pendingRebuilds_.erase(due, pendingRebuilds_.end());
  // However many frames asked, the points are the same now: one rebuild gives what each
  // would have.
  UpdateMeshCount();
  if (engine::spline::SplineMesh* mesh = _splineMesh.get()) mesh->RebuildImmediate();
}

void SplineDrawer::UpdateMeshCount() {
  engine::spline::SplineMesh* mesh = _splineMesh.get();
  if (!mesh || mesh->channelCount() == 0) return;
  // Copies of a fixed length stay put while the route grows, so a drawing step remakes
  // only the rail's end; the last copy stretches to reach the end of the route.
  engine::spline::SplineMesh::Channel& rail = mesh->GetChannel(0);
  rail.copyLength = kRailSegmentLength;
  rail.count = static_cast<int>(std::trunc(Length() / kRailSegmentLength));
}

void SplineDrawer::ResetSpline() {
  _complete = false;
  ListExtensions::RemoveAfterAt(_linePoints, 1);
  UpdateSpline();
}

void SplineDrawer::Clear() {
  _linePoints.clear();
  _destPosition = engine::Vec3(0, 0, 0);
  _destPoints = {};
  _complete = false;
  if (engine::MeshFilter* filter = _splineMeshFilter.get())
    if (const std::shared_ptr<engine::Mesh>& mesh = filter->mesh()) mesh->setData({});
}

int SplineDrawer::Count() const {
  const engine::spline::SplineComputer* spline = _splineComputer.get();
  return spline ? spline->pointCount() : 0;
}

double SplineDrawer::Length() const {
  const engine::spline::SplineComputer* spline = _splineComputer.get();
  return spline ? spline->CalculateLength(0.0, 1.0) : 0.0;
}

bool SplineDrawer::PressStartsDrag() const {
  const engine::Collider* trigger = _eventTrigger.get();
  if (!trigger) return true;
  if (!_gameCamera) return false;
  engine::RaycastHit hit{};
  const int mask = 1 << trigger->gameObject().layer();
  return engine::Physics::Raycast(context(), _gameCamera->Ray(), hit, kRayDistance, mask) &&
         hit.collider == trigger;
}

void SplineDrawer::Update() {
  const engine::input::Input& input = context().input();
  if (input.GetMouseButtonDown(0) && !dragging_ && PressStartsDrag()) {
    dragging_ = true;
    lastDragPosition_ = input.pressPosition();
    beginDrag_.OnNext(lastDragPosition_);
  }
  if (!dragging_) return;
  if (input.GetMouseButton(0)) {
    const engine::Vec2 position = input.mousePosition();
    if (position != lastDragPosition_) {
      lastDragPosition_ = position;
      drag_.OnNext(position);
    }
  } else {
    // Released (also when this drawer missed the release frame while disabled).
    dragging_ = false;
    endDrag_.OnNext(input.releasePosition());
  }
}

void SplineDrawer::OnDestroy() {
  rebuilding_ = {};  // cancels the wait
  pendingRebuilds_.clear();
}

}  // namespace Game
