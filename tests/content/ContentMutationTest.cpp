// A small deterministic fuzz of the shipped content: a few hundred copies, each with one
// file mutated (a member dropped, a value replaced by null, by a number beyond range, by the
// wrong kind of value, by a 100,000-deep nest, or the file cut short), loaded in-process
// through the same checks that the game runs at start-up. Each must end in a clean load or
// in messages that all name a file of the copy; a crash shows as a sanitizer abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kMutants = 300;
// The mutants run in shards (mutant i in shard i % kShards), so ctest spreads them over cores.
constexpr int kShards = 10;
constexpr int kStages = 15;

// Every place of a JSON value, as a pointer to it (the root excluded).
void Places(const Json& j, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out.push_back(at / it.key());
      Places(*it, at / it.key(), out);
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      out.push_back(at / i);
      Places(j[i], at / i, out);
    }
  }
}

struct Mutant {
  std::string text;
  std::string description;
  bool mustFail;  // the text cannot be valid content whatever the place
};

Mutant Mutate(const std::string& shipped, std::mt19937& rng) {
  // Raw replacements go in through a marker, so that text the JSON library would never write
  // (1e999, a 100,000-deep nest) reaches the reader.
  static const std::vector<std::pair<std::string, bool>> kReplacements = {
      {"null", false},
      {"1e999", true},
      {"-1", false},
      {"0", false},
      {"\"\"", false},
      {"[]", false},
      {"{}", false},
      {"1e39", false},
      {"123456789012", false},
      {"true", false},
      {"\"x\"", false},
      {"100000", false},
      {std::string(100000, '[') + std::string(100000, ']'), true},
  };
  const int kind = static_cast<int>(rng() % (kReplacements.size() + 3));
  if (kind == 0) {  // cut short
    const size_t at = 1 + rng() % (shipped.size() - 1);
    const bool onlySpaceLost = shipped.find_first_not_of(" \n\r\t", at) == std::string::npos;
    return {shipped.substr(0, at), "cut after " + std::to_string(at) + " bytes", !onlySpaceLost};
  }
  Json json = Json::parse(shipped, nullptr, true, /*ignore_comments=*/true);
  std::vector<Json::json_pointer> places;
  Places(json, Json::json_pointer(), places);
  const Json::json_pointer place = places[rng() % places.size()];
  if (kind == 1) {  // dropped
    json[place.parent_pointer()].erase(json[place.parent_pointer()].is_object()
                                           ? json[place.parent_pointer()].find(place.back())
                                           : json[place.parent_pointer()].begin() +
                                                 std::stol(place.back()));
    return {json.dump(1), place.to_string() + " dropped", false};
  }
  if (kind == 2) {  // an array entry twice
    if (json[place].is_array() && !json[place].empty()) json[place].push_back(json[place][0]);
    return {json.dump(1), place.to_string() + " with its first entry twice", false};
  }
  const auto& [raw, mustFail] = kReplacements[kind - 3];
  json[place] = "\x01mutant\x01";
  std::string text = json.dump(1);
  text.replace(text.find("\"\\u0001mutant\\u0001\""), 20, raw);
  return {text, place.to_string() + " = " + raw.substr(0, 12), mustFail};
}

class ContentMutationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("railsketch-mutants-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::copy(RAILSKETCH_CONTENT_DIR, root_, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.path().extension() == ".json") files_.push_back(entry.path());
    std::sort(files_.begin(), files_.end());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::vector<fs::path> files_;
};

class ContentMutationShard : public ContentMutationTest,
                             public ::testing::WithParamInterface<int> {};

TEST_P(ContentMutationShard, EveryMutantLoadsCleanlyOrGetsMessagesNamingItsFile) {
  ASSERT_GT(files_.size(), 30u);
  int failed = 0, mutants = 0;
  for (int i = GetParam(); i < kMutants; i += kShards) {
    ++mutants;
    std::mt19937 rng(static_cast<unsigned>(i));
    const fs::path file = files_[rng() % files_.size()];
    std::string shipped;
    {
      std::ifstream in(file);
      shipped.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Mutant mutant = Mutate(shipped, rng);
    const std::string name = fs::relative(file, root_).string();
    SCOPED_TRACE("mutant " + std::to_string(i) + ": " + name + ": " + mutant.description);
    std::ofstream(file, std::ios::trunc) << mutant.text;

    // A stage alone; any other file with everything apart from the stages, and one stage
    // that builds from the prefabs and templates.
    std::vector<std::string> problems;
    const std::string stem = file.stem().string();
    if (file.parent_path().filename() == "scenes" && stem.rfind("Stage", 0) == 0) {
      problems = railsketch::CheckStageScene(root_, stem);
    } else {
      problems = railsketch::CheckContentFiles(root_);
      for (std::string& p :
           railsketch::CheckStageScene(root_, "Stage" + std::to_string(1 + i % kStages)))
        problems.push_back(std::move(p));
    }
    std::ofstream(file, std::ios::trunc) << shipped;

    if (mutant.mustFail) {
      EXPECT_FALSE(problems.empty()) << "a broken file passed";
    }
    for (const std::string& problem : problems) {
      EXPECT_EQ(problem.rfind(root_.string(), 0), 0u) << problem;
      EXPECT_LT(problem.size(), 2000u) << problem.substr(0, 200);
    }
    EXPECT_FALSE(engine::IsMainThread()) << "no engine is left on this thread";
    failed += problems.empty() ? 0 : 1;
  }
  // Most mutants break something; a fuzz where none did would test nothing.
  EXPECT_GT(failed, mutants / 2);
}

INSTANTIATE_TEST_SUITE_P(Shards, ContentMutationShard, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Shard" + std::to_string(info.param);
                         });

}  // namespace
