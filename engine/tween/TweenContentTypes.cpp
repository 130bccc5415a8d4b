/*
 * Puts the Ease curves and the TweenAnimation component into the content registry under string
 * names, so that content can refer to them by name. It is one function with no state of its own;
 * what it adds lives in the shared content::Registry instance.
 */
#include "engine/tween/TweenContentTypes.h"

#include "engine/content/Registry.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenAnimation.h"

namespace engine::tween {

void RegisterContentTypes() {
  auto& registry = content::Registry::instance();
  // The strings are paired with the enumerators by hand: a curve added to Ease gets no name from
  // this table until it has its own row, and changing a string changes the name content must use.
  registry.enumeration<Ease>(
      "Ease", {
                  {"Unset", Ease::Unset},           {"Linear", Ease::Linear},
                  {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                  {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                  {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                  {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                  {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                  {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                  {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                  {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                  {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                  {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                  {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
                  {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                  {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                  {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
                  {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
              });
  registry.component<TweenAnimation>("TweenAnimation");
}

}  // namespace engine::tween
