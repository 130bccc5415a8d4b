/*
 * Gives the content registry the names under which UI components and their enumerations are known.
 * The two enumerations go in ahead of the components whose reflected fields use them:
 * Text::alignment and Canvas::screenMatchMode.
 */
#include "engine/ui/UiContentTypes.h"

#include "engine/content/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace engine::ui {

void RegisterContentTypes() {
  auto& registry = content::Registry::instance();
  using A = TextAlignment;
  // The strings are separate from the enumerators, so renaming an enumerator in code can leave
  // content names as they are, while a new one needs its own entry here to have a name.
  registry.enumeration<TextAlignment>("TextAlignment", {{"UpperLeft", A::UpperLeft},
                                                        {"UpperCenter", A::UpperCenter},
                                                        {"UpperRight", A::UpperRight},
                                                        {"MiddleLeft", A::MiddleLeft},
                                                        {"MiddleCenter", A::MiddleCenter},
                                                        {"MiddleRight", A::MiddleRight},
                                                        {"LowerLeft", A::LowerLeft},
                                                        {"LowerCenter", A::LowerCenter},
                                                        {"LowerRight", A::LowerRight}});
  registry.enumeration<ScreenMatchMode>(
      "ScreenMatchMode",
      {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight}, {"Expand", ScreenMatchMode::Expand}});
  // The component's fields are named in its Reflect function; only the type's name is given here.
  registry.component<Canvas>("Canvas");
  registry.component<UIRect>("UIRect");
  registry.component<Image>("Image");
  registry.component<Text>("Text");
  registry.component<Button>("Button");
}

}  // namespace engine::ui
