/*
 * Turns a reader's position and the values it meets into error text, and object references into
 * objects. The stack of names and indices pushed during the descent is joined only when a message
 * needs it. Redaction is applied here, so callers can pass raw values and names to show and
 * showName.
 */
#include "engine/content/ReadContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine::content {

std::string ReadContext::fieldPath() const {
  std::string out;
  for (const std::string& f : fields_) {
    // An index attaches without a dot: "_stageInfos", "[3]", "_index" become
    // "_stageInfos[3]._index".
    if (!out.empty() && f.front() != '[') out += '.';
    out += f;
  }
  return out;
}

namespace {

// Error messages quote at most this much of a value.
constexpr size_t kShownLength = 60;

const char* KindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true or false";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>()) ? "a number" : "a number beyond any range";
    default:
      return "a value";
  }
}

}  // namespace

std::string ReadContext::show(const Json& value) const {
  if (redact) return std::string(KindOf(value)) + " (not shown: the file holds secrets)";
  // Tested before dump(), which writes infinity as null.
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    return "a number beyond any range";
  // The replace handler keeps invalid UTF-8 from making dump() throw while an error is being
  // reported.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kShownLength) text = text.substr(0, kShownLength - 3) + "...";
  return text;
}

std::string ReadContext::showName(const std::string& name) const {
  if (!redact) return name;
  // Letters and underscores only, 40 at most: a single digit is enough to hide the name.
  const bool plain =
      !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
      });
  return plain ? name : std::string("<a member whose name is not shown>");
}

GameObject& ReadContext::resolve(const std::string& reference) const {
  const size_t slash = reference.find('/');
  // For "door/Hinge/Pin" the id is "door" and find() gets "Hinge/Pin". Without a slash, substr(0,
  // npos) keeps the whole reference.
  const std::string id = reference.substr(0, slash);
  auto it = ids.find(id);
  if (it == ids.end()) fail("no object with id '" + id + "' in this file");
  if (slash == std::string::npos) return *it->second;
  Transform* t = it->second->transform().find(std::string_view(reference).substr(slash + 1));
  if (!t) fail("object '" + id + "' has no descendant '" + reference.substr(slash + 1) + "'");
  return t->gameObject();
}

}  // namespace engine::content
