#pragma once
// Registers the UI facility's content names: Canvas, UIRect, Image, Text (with the
// TextAlignment names) and Button.
namespace engine::ui {
void RegisterContentTypes();
}
