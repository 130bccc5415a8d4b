/*
 * Binds the strings content uses for enumerators to their C++ values, then makes four spline
 * components known to the registry that Registry::instance() returns. One function does both
 * stages in a fixed order, since a component's Reflect lists fields whose types are these
 * enumerations. It keeps no state of its own.
 */
#include "engine/spline/SplineContentTypes.h"

#include "engine/content/Registry.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePositioner.h"

namespace engine::spline {

void RegisterSplineContentTypes() {
  content::Registry& r = content::Registry::instance();
  // Enumerations first: field tables are built when a type registers.
  r.enumeration<SplineType>("SplineType", {{"CatmullRom", SplineType::CatmullRom},
                                           {"BSpline", SplineType::BSpline},
                                           {"Bezier", SplineType::Bezier},
                                           {"Linear", SplineType::Linear}});
  r.enumeration<SplineSpace>("SplineSpace",
                             {{"World", SplineSpace::World}, {"Local", SplineSpace::Local}});
  r.enumeration<SplineDirection>("SplineDirection", {{"Forward", SplineDirection::Forward},
                                                     {"Backward", SplineDirection::Backward}});
  r.enumeration<SplinePointType>("SplinePointType",
                                 {{"SmoothMirrored", SplinePointType::SmoothMirrored},
                                  {"SmoothFree", SplinePointType::SmoothFree},
                                  {"Broken", SplinePointType::Broken}});
  // These names are literals and not derived from the C++ ones: Mode goes by SplinePositionerMode
  // here, and WrapMode below by SplineWrapMode. Renaming a C++ enumerator therefore leaves content
  // readable as long as its string stays.
  r.enumeration<SplinePositioner::Mode>("SplinePositionerMode",
                                        {{"Percent", SplinePositioner::Mode::Percent},
                                         {"Distance", SplinePositioner::Mode::Distance}});
  r.enumeration<SplineFollower::WrapMode>("SplineWrapMode",
                                          {{"Default", SplineFollower::WrapMode::Default},
                                           {"Loop", SplineFollower::WrapMode::Loop},
                                           {"PingPong", SplineFollower::WrapMode::PingPong}});
  r.enumeration<SplineFollower::UpdateMethod>(
      "SplineUpdateMethod", {{"Update", SplineFollower::UpdateMethod::Update},
                             {"FixedUpdate", SplineFollower::UpdateMethod::FixedUpdate}});
  // SplineFollower, for one, reflects direction_, wrapMode_ and updateMethod_, so SplineDirection,
  // SplineWrapMode and SplineUpdateMethod have to be registered by this point.
  r.component<SplineComputer>("SplineComputer");
  r.component<SplineMesh>("SplineMesh");
  r.component<SplinePositioner>("SplinePositioner");
  r.component<SplineFollower>("SplineFollower");
}

}  // namespace engine::spline
