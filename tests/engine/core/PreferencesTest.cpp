#include "engine/core/Preferences.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("railsketch-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "preferences.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Files in the directory other than the preferences file itself.
  std::vector<fs::path> OtherFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path() != file_) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PreferencesTest, RoundTripsStringsIntsAndFloatsThroughTheFile) {
  {
    Preferences prefs(file_);
    prefs.SetString("name", "Zoë \"quoted\"\n");
    prefs.SetString("empty", "");
    prefs.SetInt("min", INT32_MIN);
    prefs.SetInt("max", INT32_MAX);
    prefs.SetFloat("one", 1.0f);
    prefs.SetFloat("tenth", 0.1f);
    prefs.SetFloat("tiny", -2.5e-8f);
    ASSERT_TRUE(prefs.Save());
  }
  const Json stored = Json::parse(ReadFile(file_));
  EXPECT_TRUE(stored["one"].is_number_float()) << "1.0 must not come back as an integer";
  EXPECT_TRUE(stored["max"].is_number_integer());
  EXPECT_EQ(stored.begin().key(), "name") << "keys keep insertion order";

  Preferences reloaded(file_);
  EXPECT_EQ(reloaded.GetString("name"), "Zoë \"quoted\"\n");
  EXPECT_EQ(reloaded.GetString("empty", "default"), "");
  EXPECT_EQ(reloaded.GetInt("min"), INT32_MIN);
  EXPECT_EQ(reloaded.GetInt("max"), INT32_MAX);
  EXPECT_EQ(reloaded.GetFloat("one"), 1.0f);
  EXPECT_EQ(reloaded.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(reloaded.GetFloat("tiny"), -2.5e-8f);
  EXPECT_TRUE(OtherFiles().empty()) << "no temporary file is left behind";
}

TEST_F(PreferencesTest, WritesStayInMemoryUntilSave) {
  Preferences prefs(file_);
  prefs.SetInt("a", 1);
  EXPECT_EQ(prefs.GetInt("a"), 1);
  EXPECT_FALSE(fs::exists(file_));
  ASSERT_TRUE(prefs.Save());
  prefs.SetInt("a", 2);
  prefs.DeleteKey("missing");
  EXPECT_EQ(Preferences(file_).GetInt("a"), 1);
}

TEST_F(PreferencesTest, GetterOfTheWrongTypeOrAMissingKeyGivesTheDefault) {
  Preferences prefs(file_);
  prefs.SetString("s", "12");
  prefs.SetInt("i", 7);
  prefs.SetFloat("f", 2.5f);
  for (const char* key : {"s", "f", "missing"}) EXPECT_EQ(prefs.GetInt(key, -3), -3) << key;
  for (const char* key : {"s", "i", "missing"}) EXPECT_EQ(prefs.GetFloat(key, 9.5f), 9.5f) << key;
  for (const char* key : {"i", "f", "missing"}) EXPECT_EQ(prefs.GetString(key, "d"), "d") << key;
  // A set of another type replaces the value and its type.
  prefs.SetString("i", "now text");
  EXPECT_EQ(prefs.GetInt("i", -1), -1);
  EXPECT_EQ(prefs.GetString("i"), "now text");
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllArePersistedBySave) {
  Preferences prefs(file_);
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  prefs.DeleteKey("a");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_TRUE(prefs.HasKey("b"));
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(Preferences(file_).HasKey("a"));
  EXPECT_TRUE(Preferences(file_).HasKey("b"));
  prefs.DeleteAll();
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(Json::parse(ReadFile(file_)), Json::object());
}

TEST_F(PreferencesTest, UnreadableFileIsMovedAsideAndALaterSaveIsValid) {
  const std::string cases[] = {"{\"a\": 1,", "not json at all", "", "[1, 2]", "42", "\"text\""};
  for (const std::string& garbage : cases) {
    SCOPED_TRACE("file content: " + garbage);
    for (const auto& f : OtherFiles()) fs::remove(f);
    WriteFile(file_, garbage);

    Preferences prefs(file_);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(fs::exists(file_));
    const auto aside = OtherFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename().string().rfind("preferences.json.corrupt-", 0), 0u) << aside[0];
    EXPECT_EQ(ReadFile(aside[0]), garbage) << "the broken file is kept unchanged";

    prefs.SetInt("a", 5);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Json::parse(ReadFile(file_)), Json::parse(R"({"a":5})"));
  }
}

TEST_F(PreferencesTest, TwoCorruptionsInOneSecondKeepBothFiles) {
  WriteFile(file_, "first");
  { Preferences prefs(file_); }
  WriteFile(file_, "second");
  { Preferences prefs(file_); }
  std::vector<std::string> contents;
  for (const auto& f : OtherFiles()) contents.push_back(ReadFile(f));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PreferencesTest, EntriesOfOtherTypesAreKeptVerbatim) {
  WriteFile(file_, R"({"list": [1, "x"], "s": "y", "obj": {"k": true}, "flag": false,
                      "nothing": null, "huge": 10000000000, "f": 1e300})");
  Preferences prefs(file_);
  EXPECT_TRUE(prefs.HasKey("list"));
  EXPECT_EQ(prefs.GetString("list", "d"), "d");
  EXPECT_EQ(prefs.GetInt("huge", -1), -1) << "does not fit in 32 bits";
  EXPECT_EQ(prefs.GetFloat("f", -1.0f), -1.0f) << "does not fit in a float";
  EXPECT_EQ(prefs.GetString("s"), "y");
  prefs.SetInt("added", 3);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(ReadFile(file_), Json::parse(R"({"list": [1, "x"], "s": "y", "obj": {"k": true},
              "flag": false, "nothing": null, "huge": 10000000000, "f": 1e300, "added": 3})")
                                     .dump(2) +
                                 "\n");
}

TEST_F(PreferencesTest, NonFiniteFloatIsRefused) {
  Preferences prefs(file_);
  prefs.SetFloat("f", 1.5f);
  prefs.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  prefs.SetFloat("g", std::numeric_limits<float>::infinity());
  EXPECT_EQ(prefs.GetFloat("f"), 1.5f);
  EXPECT_FALSE(prefs.HasKey("g"));
}

TEST_F(PreferencesTest, SaveCreatesMissingDirectoriesAndReportsFailure) {
  Preferences nested(dir_ / "a" / "b" / "prefs.json");
  nested.SetInt("x", 1);
  EXPECT_TRUE(nested.Save());
  EXPECT_EQ(Preferences(dir_ / "a" / "b" / "prefs.json").GetInt("x"), 1);

  WriteFile(dir_ / "plain", "a file, not a directory");
  Preferences blocked(dir_ / "plain" / "prefs.json");
  blocked.SetInt("x", 1);
  EXPECT_FALSE(blocked.Save());
}

TEST_F(PreferencesTest, ConcurrentSetsAndSavesLoseNothing) {
  Preferences prefs(file_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&prefs, t] {
      for (int i = 0; i < 50; ++i) {
        prefs.SetInt("t" + std::to_string(t) + "_" + std::to_string(i), i);
        if (i % 10 == 0) prefs.Save();
      }
    });
  for (auto& th : threads) th.join();
  ASSERT_TRUE(prefs.Save());
  Preferences reloaded(file_);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(reloaded.GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
}

TEST(PreferencesDefaultPath, FollowsXdgDataHomeThenHome) {
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/data", "/home/u", "/data/railsketch/preferences.json"},
      {nullptr, "/home/u", "/home/u/.local/share/railsketch/preferences.json"},
      {"", "/home/u", "/home/u/.local/share/railsketch/preferences.json"},
      {"relative", "/home/u", "/home/u/.local/share/railsketch/preferences.json"},
  };
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(Preferences::DefaultPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  if (xdg)
    setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (home)
    setenv("HOME", home->c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(PreferencesCurrent, ThrowsWhenNoneIsInstalled) {
  Preferences::SetCurrent(nullptr);
  EXPECT_THROW(Preferences::current(), std::logic_error);
  Preferences prefs(fs::temp_directory_path() / "railsketch-never-written.json");
  Preferences::SetCurrent(&prefs);
  EXPECT_EQ(&Preferences::current(), &prefs);
  Preferences::SetCurrent(nullptr);
}

// A child process saves in a tight loop and is killed at a random moment. Whatever the
// moment, the file must be absent (killed before its first save ever finished) or a
// complete, self-consistent document.
TEST_F(PreferencesTest, KillDuringSaveNeverLeavesATornFile) {
  constexpr int kIterations = 300;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 1500);
  int found = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Preferences prefs(file_);
      for (int32_t n = 0; n < 1000000; ++n) {
        // The payload changes length and content with n, so a file mixing two saves, or
        // cut short, does not pass the checks below.
        prefs.SetInt("counter", n);
        prefs.SetString("payload", std::string(256 + n % 256, static_cast<char>('a' + n % 26)));
        prefs.SetFloat("half", static_cast<float>(n) * 0.5f);
        if (!prefs.Save()) ::_exit(2);
        if (n == 0 && ::write(ready[1], "s", 1) != 1) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    // Every other child is killed only after its first complete save, so that most kills
    // land while a save replaces an existing file; the others may die before any save.
    if (iteration % 2 == 0) {
      char c;
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;

    if (!fs::exists(file_)) {
      ASSERT_EQ(found, 0) << "the file disappeared at iteration " << iteration;
      continue;
    }
    ++found;
    const std::string text = ReadFile(file_);
    Json json;
    ASSERT_NO_THROW(json = Json::parse(text)) << "iteration " << iteration << ": " << text;
    ASSERT_TRUE(json.is_object());
    const int n = json.at("counter").get<int>();
    EXPECT_EQ(json.at("payload").get<std::string>(),
              std::string(256 + n % 256, static_cast<char>('a' + n % 26)));
    EXPECT_EQ(json.at("half").get<float>(), static_cast<float>(n) * 0.5f);
  }
  EXPECT_GE(found, kIterations / 2);
}

}  // namespace
}  // namespace engine
