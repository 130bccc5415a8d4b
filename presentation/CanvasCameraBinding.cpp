/*
 * Passes the injected camera on to a canvas, looking one up on its own object if none is set; when
 * that finds nothing, it logs a warning and changes nothing.
 */
#include "presentation/CanvasCameraBinding.h"

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"

void CanvasCameraBinding::Inject(engine::di::Container& container) {
  UICamera(container.Resolve<engine::Camera>("UICamera"));
}

void CanvasCameraBinding::UICamera(engine::Camera* camera) {
  if (!_canvas) OnValidate();
  if (!_canvas) {
    spdlog::warn("CanvasCameraBinding on '{}': no canvas to give the camera to",
                 gameObject().path());
    return;
  }
  _canvas->setWorldCamera(camera);
}

void CanvasCameraBinding::OnValidate() {
  if (!_canvas) _canvas = gameObject().getComponent<engine::ui::Canvas>();
}
