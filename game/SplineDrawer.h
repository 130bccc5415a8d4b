#pragma once
// Turns the player's stroke into the rail route. The route starts with the start station's
// two rail points; each drawing step casts the pointer's ray onto the drawing surface
// (layer "SplineDrawer", tag "SplineDrawer") and appends the hit point, lifted by the draw
// offset, when it lies within [min, max] of the route's last point. Dropped points leave no
// trace, so a pointer that got too far ahead stalls the route until it comes back within
// reach. A point closer than the assist distance to the destination station finishes the
// route with the destination's two rail points, nearer first (a tie: the second first);
// sampled points that already lie on the platform past its near end are dropped first, so
// the rail runs onto the platform from its end instead of doubling back.
// After every change the route becomes the control points of the route spline, and the
// next frame repeats the rail segment once per whole 17 units along it, each copy 17 long
// but the last, which stretches to the route's end, and rebuilds the mesh, once however many
// changes came before it (a pending rebuild ends with the drawer). The copies before the
// change stay as they were, so a drawing step costs the same on a long route as on a short one.
// The drag streams follow the pointer itself: a press (on the optional event trigger's
// collider, when one is set) begins a drag, moves while held drag, the release ends it.
// Main thread only. A drawing step that appends nothing allocates nothing, and one that
// appends reuses the route's buffers once they have grown.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/di/Container.h"
#include "engine/di/Interfaces.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "engine/task/Task.h"
#include "game/IStation.h"
#include "presentation/IGameCamera.h"

namespace Game {

class SplineDrawer final : public engine::Component, public engine::di::Injectable {
 public:
  // World units of route covered by one copy of the rail segment.
  static constexpr double kRailSegmentLength = 17.0;
  // How far the pointer's ray reaches.
  static constexpr float kRayDistance = 1000.0f;
  // Sampled points closer than this to the destination's rail line, past its near end,
  // lie on the platform: completing drops them (see DropPointsPastTheEnd).
  static constexpr float kPlatformBand = 8.0f;

  // Resolves the camera, the route spline, its mesh generator and the mesh filter that
  // shows it, then runs Initialize().
  void Inject(engine::di::Container& container) override;
  // Binds the mesh generator to the route spline.
  void Initialize();

  // Starts the route on the start station's platform and remembers the destination.
  // Expects an empty route (a new drawer, or one after Clear).
  void SetStation(IStation& start, IStation& dest);
  // One drawing step; does nothing once the route is complete.
  void OnUpdate();
  bool AddPointIfNotTooClose(const engine::Vec3& point);
  void UpdateSpline();
  void UpdateMeshCount();
  // Back to the two start points, not complete.
  void ResetSpline();
  // Forgets the route and the destination and empties the rail mesh; the spline keeps
  // its points until the next UpdateSpline.
  void Clear();

  // Control points of the route spline.
  int Count() const;
  double Length() const;
  bool Complete() const { return _complete; }
  void Complete(bool complete) { _complete = complete; }

  // Every sampled point that was appended.
  engine::rx::Observable<engine::rx::Unit> PointAdd() const { return _pointAdd.AsObservable(); }
  // Pointer positions in screen pixels.
  engine::rx::Observable<engine::Vec2> Drag() const { return drag_.AsObservable(); }
  engine::rx::Observable<engine::Vec2> BeginDrag() const { return beginDrag_.AsObservable(); }
  engine::rx::Observable<engine::Vec2> EndDrag() const { return endDrag_.AsObservable(); }

  const std::vector<engine::Vec3>& LinePoints() const { return _linePoints; }
  engine::Vec3 DestPosition() const { return _destPosition; }
  const std::pair<engine::Vec3, engine::Vec3>& DestPoints() const { return _destPoints; }

  // The authored settings, for drawers assembled in code.
  void SetSettings(const engine::Vec3& drawPointOffset, float minPlotPointDistance,
                   float maxPlotPointDistance, float completeAssistDistance);
  void SetEventTrigger(engine::Collider* trigger) { _eventTrigger = trigger; }
  float CompleteAssistDistance() const { return _completeAssistDistance; }

  static void Reflect(engine::content::Fields<SplineDrawer>& f);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // Drops the route's trailing sampled points that lie on the destination platform beyond
  // its near end (within kPlatformBand of the line from the near to the far rail point).
  void DropPointsPastTheEnd(const engine::Vec3& nearEnd, const engine::Vec3& farEnd);
  // Whether the pointer's ray hits the event trigger (always, without one).
  bool PressStartsDrag() const;

  engine::Vec3 _drawPointOffset{0, 0, 0};
  float _minPlotPointDistance = 0;
  float _maxPlotPointDistance = 0;
  float _completeAssistDistance = 0;
  engine::Handle<engine::Collider> _eventTrigger;
  IGameCamera* _gameCamera = nullptr;
  engine::Handle<engine::spline::SplineComputer> _splineComputer;
  engine::Handle<engine::spline::SplineMesh> _splineMesh;
  engine::Handle<engine::MeshFilter> _splineMeshFilter;
  std::vector<engine::Vec3> _linePoints;
  engine::rx::Subject<engine::rx::Unit> _pointAdd;
  engine::Vec3 _destPosition{0, 0, 0};
  std::pair<engine::Vec3, engine::Vec3> _destPoints{};
  bool _complete = false;

  std::vector<engine::spline::SplinePoint> controlPoints_;  // reused by every UpdateSpline
  // The spline UpdateSpline last gave controlPoints_ to, and its version after that.
  const engine::spline::SplineComputer* givenTo_ = nullptr;
  uint64_t givenVersion_ = 0;
  // Frames in which UpdateSpline asked for a rebuild, each once. One task runs the due
  // ones as a single rebuild on each frame while any are pending, so scheduling a rebuild
  // allocates nothing while the player draws.
  engine::task::Task<> RebuildOnTheNextFrames();
  void RunDueRebuilds();
  std::vector<int64_t> pendingRebuilds_;
  engine::task::Task<> rebuilding_;
  engine::rx::Subject<engine::Vec2> drag_, beginDrag_, endDrag_;
  bool dragging_ = false;
  engine::Vec2 lastDragPosition_{0, 0};
};

}  // namespace Game
