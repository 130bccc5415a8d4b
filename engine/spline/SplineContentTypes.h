#pragma once
// Registers the spline components and their enumerations with the content registry:
// SplineComputer, SplineMesh, SplinePositioner, SplineFollower.
namespace engine::spline {

void RegisterSplineContentTypes();

}  // namespace engine::spline
