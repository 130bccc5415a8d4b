#pragma once
// Edits of a content file for tests that break a copy of the shipped content: as JSON (so a
// reformatted shipped file breaks no test), with raw text the JSON library would never write
// (1e999, a 100,000-deep nest), or cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace content_edits {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using FileEdit = std::function<void(const fs::path& root)>;

inline std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Json ReadJson(const fs::path& file) {
  return Json::parse(Read(file), nullptr, true, /*ignore_comments=*/true);
}

// Writes anew (never through a link to the shipped file).
inline void Write(const fs::path& file, const std::string& text) {
  fs::remove(file);
  std::ofstream(file) << text;
}

inline FileEdit EditJson(std::string file, std::function<void(Json&)> edit) {
  return [=](const fs::path& root) {
    Json json = ReadJson(root / file);
    edit(json);
    Write(root / file, json.dump(1));
  };
}

// Puts raw text at a place (a JSON pointer) of a file.
inline FileEdit PutRaw(std::string file, std::string place, std::string raw) {
  return [=](const fs::path& root) {
    Json json = ReadJson(root / file);
    json[Json::json_pointer(place)] = "\x01raw\x01";
    std::string text = json.dump(1);
    const std::string marker = "\"\\u0001raw\\u0001\"";
    text.replace(text.find(marker), marker.size(), raw);
    Write(root / file, text);
  };
}

// Cuts a file short in the middle of `value` (the first place its text appears), or at half
// its length when no value is given.
inline FileEdit Cut(std::string file, std::function<std::string(const Json&)> value = nullptr) {
  return [=](const fs::path& root) {
    std::string text = Read(root / file);
    size_t at = text.size() / 2;
    if (value) {
      const std::string v = value(ReadJson(root / file));
      ASSERT_NE(text.find(v), std::string::npos) << v;
      at = text.find(v) + v.size() / 2;
    }
    text.resize(at);
    Write(root / file, text);
  };
}

// The first object of a JSON tree (depth first) for which `match` holds.
inline Json& Find(Json& tree, const std::function<bool(const Json&)>& match) {
  std::function<Json*(Json&)> walk = [&](Json& j) -> Json* {
    if (j.is_object() && match(j)) return &j;
    if (j.is_structured())
      for (Json& child : j)
        if (Json* found = walk(child)) return found;
    return nullptr;
  };
  if (Json* found = walk(tree)) return *found;
  throw std::runtime_error("no such object in the content");
}

// The first object with this member of this value ("name": "dest", "type": "GameCamera").
inline Json& FindWith(Json& tree, const std::string& member, const std::string& value) {
  return Find(tree, [&](const Json& o) {
    auto it = o.find(member);
    return it != o.end() && it->is_string() && *it == value;
  });
}

// Every value of an AppConfig that is a key, a token or an id.
inline std::vector<std::string> SecretsOf(const Json& config) {
  std::vector<std::string> secrets;
  const std::function<void(const Json&)> collect = [&](const Json& j) {
    if (j.is_object())
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string() && (it.key() == "AdUnitId" || it.key() == "AppToken" ||
                                it.key() == "AppLovinSdkKey" || it.key() == "AdmobAppID"))
          secrets.push_back(it->get<std::string>());
        collect(*it);
      }
    if (j.is_array())
      for (const Json& e : j) collect(e);
  };
  collect(config);
  return secrets;
}

}  // namespace content_edits
