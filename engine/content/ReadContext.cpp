#include "engine/content/ReadContext.h"

#include "engine/core/GameObject.h"

namespace engine::content {

std::string ReadContext::fieldPath() const {
  std::string out;
  for (const std::string& f : fields_) {
    if (!out.empty() && f.front() != '[') out += '.';
    out += f;
  }
  return out;
}

GameObject& ReadContext::resolve(const std::string& reference) const {
  const size_t slash = reference.find('/');
  const std::string id = reference.substr(0, slash);
  auto it = ids.find(id);
  if (it == ids.end()) fail("no object with id '" + id + "' in this file");
  if (slash == std::string::npos) return *it->second;
  Transform* t = it->second->transform().find(std::string_view(reference).substr(slash + 1));
  if (!t) fail("object '" + id + "' has no descendant '" + reference.substr(slash + 1) + "'");
  return t->gameObject();
}

}  // namespace engine::content
