#pragma once
// Helpers over std::vector used by the game. Random draws come only from the run's seeded
// source (the engine's engine::Random, handed in), and only when there is a real choice, so a replay
// draws exactly the same numbers.
#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace ListExtensions {

// A random element drawn from `random`. One element is returned without drawing; an empty
// list throws std::out_of_range("List is Empty").
template <class T>
T Random(const std::vector<T>& list, engine::Random& random) {
  if (list.empty()) throw std::out_of_range("List is Empty");
  if (list.size() == 1) return list.front();
  const int index = random.range(0, static_cast<int>(list.size()));
  return list[static_cast<size_t>(index)];
}

// Like Random, but a value-initialised T for an empty list.
template <class T>
T RandomOrDefault(const std::vector<T>& list, engine::Random& random) {
  return list.empty() ? T{} : Random(list, random);
}

template <class T>
void RemoveLast(std::vector<T>& list) {
  if (!list.empty()) list.pop_back();
}

// Removes every element whose first occurrence (by ==) lies after `index`, keeping the
// order of the rest: [a,b,c,d] with 1 gives [a,b]; [a,b,a,c] with 1 gives [a,b,a], since
// the later a first occurs at 0. A route that loops back over an earlier point keeps that
// point. An index of -1 means "no index" and changes nothing.
template <class T>
void RemoveAfterAt(std::vector<T>& list, int index) {
  if (index == -1) return;
  // Decide every element against the unmodified list first, then compact in one pass.
  std::vector<bool> keep(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    size_t first = 0;
    while (!(list[first] == list[i])) ++first;
    keep[i] = static_cast<long long>(first) <= index;
  }
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (keep[i]) {
      if (out != i) list[out] = std::move(list[i]);
      ++out;
    }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(out), list.end());
}

template <class T>
std::vector<T> Clone(const std::vector<T>& list) {
  return list;
}

namespace detail {
template <class T>
std::string TextOf(const T& value) {
  if constexpr (requires {
                  { value.ToString() } -> std::convertible_to<std::string>;
                }) {
    return value.ToString();
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, engine::Vec3>) {
    return fmt::format("({}, {}, {})", value.x, value.y, value.z);
  } else {
    return fmt::format("{}", value);
  }
}
}  // namespace detail

// Each element's text followed by ", " (so a non-empty result ends with ", "); "" for an
// empty list. Meant for logs.
template <class T>
std::string JoinToString(const std::vector<T>& list) {
  std::string out;
  for (const T& value : list) {
    out += detail::TextOf(value);
    out += ", ";
  }
  return out;
}

}  // namespace ListExtensions
