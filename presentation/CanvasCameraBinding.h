#pragma once
// Gives a UI canvas the camera that renders it. The scene's composition injects the camera
// bound under "UICamera" (a scene object bound as the "Camera" contract); the binding hands
// it to the configured canvas, or to the canvas on its own object when none is configured.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/di/Container.h"
#include "engine/di/Interfaces.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

class CanvasCameraBinding final : public engine::Component, public engine::di::Injectable {
 public:
  // Resolves the camera with id "UICamera"; a missing binding is the container's error.
  void Inject(engine::di::Container& container) override;

  // Write-only: sets `camera` as the rendering camera of the canvas.
  void UICamera(engine::Camera* camera);

  engine::ui::Canvas* canvas() const { return _canvas.get(); }
  void setCanvas(engine::ui::Canvas* canvas) { _canvas = canvas; }

  static void Reflect(engine::content::Fields<CanvasCameraBinding>& f) {
    f.optional("_canvas", &CanvasCameraBinding::_canvas);
  }
  void OnValidate() override;

 private:
  engine::Handle<engine::ui::Canvas> _canvas;
};
