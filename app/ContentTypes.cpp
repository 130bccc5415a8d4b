#include "app/ContentTypes.h"

#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"

namespace railsketch {

void RegisterContentTypes() {
  engine::RegisterEngineContentTypes();
}

}  // namespace railsketch
