#pragma once
// Fits a perspective camera to the screen so that every locator (a marker point of the
// scene) is seen below the band that the UI takes at the top.
//
// When it wakes it remembers the camera's culling mask and switches the camera to the bit of
// the layer "Empty" (a layer that does not exist, so bit 31): nothing is drawn half-fitted.
// When it starts, the usable area is the screen without the top band of `_uiTopOffset` units
// of the 1920-unit canvas, with its origin at the bottom-left. While a locator projects
// outside that area (minimum edges in, maximum edges out, points behind the camera out), the
// camera widens its field of view by 0.1 degree (FieldOfView) or steps back 0.1 along its
// local z (CameraPositionZ); the sub cameras then take the same field of view or local z.
// The steps stop after kMaxSteps, and the field of view never reaches 179 degrees, so a fit
// that can never succeed ends with a warning naming the object. The culling mask is
// restored in every case.
#include <cstdint>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

enum class FitMethod { FieldOfView = 0, CameraPositionZ = 1 };

class PerspectiveCameraFitter final : public engine::Component {
 public:
  static constexpr float CanvasHeight = 1920;
  static constexpr float kStep = 0.1f;
  static constexpr int kMaxSteps = 1000;
  static constexpr float kMaxFieldOfView = 179;

  static void Reflect(engine::content::Fields<PerspectiveCameraFitter>& f) {
    f.optional("_fitMethod", &PerspectiveCameraFitter::_fitMethod)
        .optional("_locators", &PerspectiveCameraFitter::_locators)
        .required("_drawCamera", &PerspectiveCameraFitter::_drawCamera)
        .optional("_subCameras", &PerspectiveCameraFitter::_subCameras)
        .optional("_uiTopOffset", &PerspectiveCameraFitter::_uiTopOffset);
  }

  struct Settings {
    FitMethod fitMethod = FitMethod::FieldOfView;
    std::vector<engine::Transform*> locators;
    engine::Camera* drawCamera = nullptr;
    std::vector<engine::Camera*> subCameras;
    float uiTopOffset = 0;
  };
  void configure(const Settings& settings);

  // The usable screen area, set when the component starts.
  const engine::Rect& screenRect() const { return _screenRect; }
  // Whether every locator projects inside screenRect() through the draw camera.
  bool LocatorsInside() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void FitFieldOfView(engine::Camera& camera);
  void FitPositionZ(engine::Camera& camera);

  FitMethod _fitMethod = FitMethod::FieldOfView;
  std::vector<engine::Handle<engine::Transform>> _locators;
  engine::Handle<engine::Camera> _drawCamera;
  std::vector<engine::Handle<engine::Camera>> _subCameras;
  float _uiTopOffset = 0;
  engine::Rect _screenRect;
  float _z = 0;  // kept for the scene format's sake; nothing reads it
  int32_t _layerMaskCache = -1;
};
