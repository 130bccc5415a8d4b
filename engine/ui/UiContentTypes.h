#pragma once
// Registers the UI facility's content names: Canvas, UIRect, Image, Text (with the
// TextAlignment names), Button and SafeArea.
namespace engine::ui {
void RegisterContentTypes();
}
