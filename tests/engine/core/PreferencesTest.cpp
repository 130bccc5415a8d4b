/*
 * Exercises the key-value store Preferences against real files: what it reads, what Save() and
 * SaveIfChanged() write, and what becomes of damaged content, failed saves and killed processes.
 * Fixture tests work in a directory of their own, and many write through one store and then check
 * the result with a second store on the same path or by parsing the raw bytes. Order matters,
 * because a store reads its file when constructed: a store meant to reload must be made after the
 * save it checks. The tests outside the fixture cover the default path and the nesting check on
 * raw JSON text.
 */
#include "engine/core/Preferences.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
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

// Binary mode keeps the bytes as stored, so contents and sizes can be compared exactly. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight after. Existing content is replaced.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("railsketch-prefs-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an earlier run with the same process id may have left, since tests count the
    // files they find here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set; there is no file until a test or a save creates one.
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
    // This store is gone before the file is read, so the values checked below can only have come
    // from disk.
    Preferences prefs(file_);
    prefs.SetString("name", "Zoë \"quoted\"\n");
    prefs.SetString("empty", "");
    prefs.SetInt("min", INT32_MIN);
    prefs.SetInt("max", INT32_MAX);
    prefs.SetFloat("one", 1.0f);
    // 0.1f has no exact binary form, so the exact comparison after reloading shows that enough
    // digits are written.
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
  // The default differs from the stored value, which tells an empty string that is present from a
  // missing key.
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
  // A fresh store reads the disk, which still holds 1 although prefs already holds 2.
  EXPECT_EQ(Preferences(file_).GetInt("a"), 1);
}

// What tells a rewritten file from one left alone: a save replaces it (a new inode) and
// stamps it; the bytes alone would not show a rewrite of the same values.
struct FileIdentity {
  ino_t inode = 0;
  timespec mtime{};
  std::string bytes;
  bool operator==(const FileIdentity& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           bytes == o.bytes;
  }
};

FileIdentity IdentityOf(const fs::path& path) {
  struct stat st {};
  // A path that cannot be examined gives the default identity, so a missing file never equals an
  // existing one with content.
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim, ReadFile(path)};
}

// Each case applies one action to a store read from a known file and compares the file's identity
// before and after. SaveIfChanged() returns true either way: the result says that the file holds
// the values, not that a write took place.
TEST_F(PreferencesTest, SaveIfChangedWritesOnlyWhatDiffersFromTheFile) {
  struct Case {
    const char* name;
    std::function<void(Preferences&)> act;
    bool written;
  };
  const Case cases[] = {
      {"nothing set", [](Preferences&) {}, false},
      {"a value set to what it was", [](Preferences& p) { p.SetInt("level", 3); }, false},
      {"a value changed and changed back",
       [](Preferences& p) {
         // Only the final values count, so a change that is undone leaves nothing to write.
         p.SetString("name", "other");
         p.SetString("name", "ada");
       },
       false},
      {"a value changed", [](Preferences& p) { p.SetInt("level", 4); }, true},
      {"a key added", [](Preferences& p) { p.SetFloat("volume", 0.5f); }, true},
      {"a key deleted", [](Preferences& p) { p.DeleteKey("name"); }, true},
      {"all deleted", [](Preferences& p) { p.DeleteAll(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Reads what the previous case left and puts both keys back. Other keys stay, so the order
      // of the cases matters: "volume" must still be absent when the case that adds it runs.
      Preferences seed(file_);
      seed.SetInt("level", 3);
      seed.SetString("name", "ada");
      ASSERT_TRUE(seed.Save());
    }
    // An old stamp, so a rewrite within the same clock tick still shows.
    const auto old = fs::last_write_time(file_) - std::chrono::hours(1);
    fs::last_write_time(file_, old);
    // Taken after the stamp is set back, or that change would itself look like a rewrite.
    const FileIdentity before = IdentityOf(file_);
    Preferences prefs(file_);
    c.act(prefs);
    EXPECT_TRUE(prefs.SaveIfChanged());
    // Equal identities mean no write, hence the negation: for "a value changed", written is true
    // and the comparison must be false.
    EXPECT_EQ(IdentityOf(file_) == before, !c.written);
    // Whatever happened, the file holds the store's values.
    Preferences reread(file_);
    EXPECT_EQ(reread.GetInt("level", -1), prefs.GetInt("level", -1));
    EXPECT_EQ(reread.GetString("name", "-"), prefs.GetString("name", "-"));
    EXPECT_EQ(reread.HasKey("volume"), prefs.HasKey("volume"));
  }
}

TEST_F(PreferencesTest, SaveIfChangedComparesWithTheLastSaveAndWritesAStoreWithNoFileYet) {
  Preferences prefs(file_);
  // Nothing read, nothing written: the file does not hold this store yet.
  EXPECT_TRUE(prefs.SaveIfChanged());
  ASSERT_TRUE(fs::exists(file_));
  prefs.SetInt("level", 1);
  ASSERT_TRUE(prefs.Save());
  // A rewrite shows even within one tick of the clock: a save replaces the file, a new inode.
  const FileIdentity saved = IdentityOf(file_);
  EXPECT_TRUE(prefs.SaveIfChanged());
  EXPECT_EQ(IdentityOf(file_), saved) << "what was just saved is not written again";
  prefs.SetInt("level", 2);
  EXPECT_TRUE(prefs.SaveIfChanged());
  EXPECT_EQ(Preferences(file_).GetInt("level"), 2);

  // The same values, but the file is not what was saved any more: it is written again.
  const struct {
    const char* name;
    std::function<void()> meddle;
  } outside[] = {
      {"removed", [&] { fs::remove(file_); }},
      {"replaced", [&] { WriteFile(file_, "{\"level\": 9}\n"); }},
  };
  for (const auto& o : outside) {
    SCOPED_TRACE(o.name);
    o.meddle();
    // The store's own values have not changed since its last save, so comparing with remembered
    // values alone would miss the change; the state of the file has to count too.
    EXPECT_TRUE(prefs.SaveIfChanged());
    EXPECT_EQ(Preferences(file_).GetInt("level"), 2);
  }
}

// Getters do not convert between types: the text "12" is not parsed as an int, 2.5 is not
// truncated and the int 7 is not widened to a float. Each default differs from the stored value,
// so a conversion would show.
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
  // An emptied store is written as an empty object; the file is not removed.
  EXPECT_EQ(Json::parse(ReadFile(file_)), Json::object());
}

// The contents are of two kinds: text that does not parse, the empty file included, and valid JSON
// whose top level is not an object. Both are treated alike.
TEST_F(PreferencesTest, UnreadableFileIsMovedAsideAndALaterSaveIsValid) {
  const std::string cases[] = {"{\"a\": 1,", "not json at all", "", "[1, 2]", "42", "\"text\""};
  for (const std::string& garbage : cases) {
    SCOPED_TRACE("file content: " + garbage);
    // Drops the copy made for the previous case, so that exactly one is expected each time.
    for (const auto& f : OtherFiles()) fs::remove(f);
    WriteFile(file_, garbage);

    Preferences prefs(file_);
    EXPECT_FALSE(prefs.HasKey("a"));
    // The file is moved rather than copied, which leaves its path free until the save below.
    EXPECT_FALSE(fs::exists(file_));
    const auto aside = OtherFiles();
    ASSERT_EQ(aside.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the name open.
    EXPECT_EQ(aside[0].filename().string().rfind("preferences.json.corrupt-", 0), 0u) << aside[0];
    EXPECT_EQ(ReadFile(aside[0]), garbage) << "the broken file is kept unchanged";

    prefs.SetInt("a", 5);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Json::parse(ReadFile(file_)), Json::parse(R"({"a":5})"));
  }
}

// The two stores are built back to back, so a name made unique only by the time in seconds could
// repeat and the second file would replace the first.
TEST_F(PreferencesTest, TwoCorruptionsInOneSecondKeepBothFiles) {
  WriteFile(file_, "first");
  { Preferences prefs(file_); }
  WriteFile(file_, "second");
  { Preferences prefs(file_); }
  std::vector<std::string> contents;
  for (const auto& f : OtherFiles()) contents.push_back(ReadFile(f));
  // Directory iteration has no fixed order.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// A file that parses as an object stays in place even when some entries have no matching type
// here. Those entries count as present, make the getters give their defaults, and are written back
// by a later save.
TEST_F(PreferencesTest, EntriesOfOtherTypesAreKeptVerbatim) {
  WriteFile(file_, R"({"list": [1, "x"], "s": "y", "obj": {"k": true}, "flag": false,
                      "nothing": null, "huge": 10000000000, "f": 1e300})");
  Preferences prefs(file_);
  EXPECT_TRUE(prefs.HasKey("list"));
  EXPECT_EQ(prefs.GetString("list", "d"), "d");
  // 10000000000 is above the 32-bit maximum of 2147483647, and 1e300 is above the float maximum of
  // about 3.4e38. Both give the default instead of a cut-down value.
  EXPECT_EQ(prefs.GetInt("huge", -1), -1) << "does not fit in 32 bits";
  EXPECT_EQ(prefs.GetFloat("f", -1.0f), -1.0f) << "does not fit in a float";
  EXPECT_EQ(prefs.GetString("s"), "y");
  // The file as found is copied before anything can overwrite those entries.
  const auto aside = OtherFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].filename().string().rfind("preferences.json.corrupt-", 0), 0u) << aside[0];
  // Read before the save, so it can serve as the reference for the copy both now and afterwards.
  const std::string found = ReadFile(file_);
  EXPECT_EQ(ReadFile(aside[0]), found);
  prefs.SetInt("added", 3);
  ASSERT_TRUE(prefs.Save());
  // Members keep their order, one to a line, with nested values written compactly. The value of a
  // number is kept but not its spelling: 1e300 becomes 1e+300.
  EXPECT_EQ(ReadFile(file_), R"({
  "list": [1,"x"],
  "s": "y",
  "obj": {"k":true},
  "flag": false,
  "nothing": null,
  "huge": 10000000000,
  "f": 1e+300,
  "added": 3
}
)");
  EXPECT_EQ(ReadFile(aside[0]), found) << "the copy is not the file saved later";

  // The entries stay, so every start finds them again: one copy of each version is enough.
  WriteFile(file_, found);
  { Preferences again(file_); }
  EXPECT_EQ(OtherFiles().size(), 1u);
}

// JSON has no form for NaN or infinity. A refused set keeps the earlier value, 1.5 for "f", and
// creates no key where there was none, as for "g".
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
  // The parent path names a regular file, so no directory can be made there and the save has to
  // report false.
  Preferences blocked(dir_ / "plain" / "prefs.json");
  blocked.SetInt("x", 1);
  EXPECT_FALSE(blocked.Save());
}

// Four threads share one store and set 50 distinct keys each, 200 in all, while also saving at i =
// 0, 10, 20, 30 and 40.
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
  // The last save inside a thread comes at i = 40, so only this one, after the joins, is sure to
  // cover keys 41 to 49 of every thread.
  ASSERT_TRUE(prefs.Save());
  Preferences reloaded(file_);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(reloaded.GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
}

// XDG_DATA_HOME counts only when it is an absolute path; unset, empty and relative values fall
// back to .local/share under HOME.
TEST(PreferencesDefaultPath, FollowsXdgDataHomeThenHome) {
  // Copies the value, because the pointer from getenv may not outlast the setenv calls below. An
  // empty optional records that the variable was unset, as opposed to set but empty.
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
    // EXPECT rather than ASSERT, since an early return would skip putting the environment of the
    // whole process back.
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

// A child process saves in a tight loop and is killed at a random moment. Whatever the
// moment, the file must be absent (killed before its first save ever finished) or a
// complete, self-consistent document.
TEST_F(PreferencesTest, KillDuringSaveNeverLeavesATornFile) {
  constexpr int kIterations = 300;
  // The fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // scheduling.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 1500);
  // Counts the rounds that ended with a file present. The directory is not cleared between rounds,
  // so once this is above zero a missing file is an error.
  int found = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    // The child reports its first complete save through this pipe.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // Each child builds its own store, so it starts by reading whatever the previous child left
      // on disk.
      Preferences prefs(file_);
      for (int32_t n = 0; n < 1000000; ++n) {
        // The payload changes length and content with n, so a file mixing two saves, or
        // cut short, does not pass the checks below.
        prefs.SetInt("counter", n);
        // For n = 300 this gives 256 + 300 % 256 = 300 characters, each of them 'a' + 300 % 26 =
        // 'a' + 14, which is 'o'.
        prefs.SetString("payload", std::string(256 + n % 256, static_cast<char>('a' + n % 26)));
        prefs.SetFloat("half", static_cast<float>(n) * 0.5f);
        // _exit ends the child without running the exit handlers and destructors it inherited from
        // the test process. The codes tell a failed save (2) from a failed pipe write (3).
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
      // Blocks until the first save is done. If the child ends early, read returns 0 and the
      // assertion fails instead of hanging, because the parent has already closed its own write
      // end.
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child also ensures that nothing is still writing when the file is examined.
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
    // The counter names the save that is on disk; the other two values are recomputed from it, so
    // a mix of two saves would disagree.
    const int n = json.at("counter").get<int>();
    EXPECT_EQ(json.at("payload").get<std::string>(),
              std::string(256 + n % 256, static_cast<char>('a' + n % 26)));
    // n stays below 1000000, so its half is exact in a float and can be compared for equality.
    EXPECT_EQ(json.at("half").get<float>(), static_cast<float>(n) * 0.5f);
  }
  // The 150 even rounds wait for a complete save before the kill, so at least those must have
  // found a file.
  EXPECT_GE(found, kIterations / 2);
}

// Temporary files of a save: "<name>.tmp" (older versions) and "<name>.tmp-XXXXXX".
std::vector<fs::path> Temporaries(const fs::path& dir) {
  // A plain substring test on the names, so files and links count alike and a name such as
  // "preferences.json.tmpx" would match too.
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".json.tmp") != std::string::npos)
      out.push_back(e.path());
  return out;
}

// A link to another file sits at a name that looks like a save's temporary. Saves must succeed
// without following it, and they leave it in place; removing such leftovers is the job of
// RemoveStaleTemporaries().
TEST_F(PreferencesTest, SaveNeverWritesThroughALinkPlantedAtATemporaryName) {
  const fs::path victim = dir_ / "victim.txt";
  WriteFile(victim, "not yours");
  // The fixed name older versions wrote to, and links at many names of the new form.
  fs::create_symlink(victim, dir_ / "preferences.json.tmp");
  Preferences prefs(file_);
  prefs.SetInt("a", 1);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(ReadFile(victim), "not yours");
  EXPECT_EQ(Preferences(file_).GetInt("a"), 1);
  EXPECT_EQ(Temporaries(dir_), std::vector<fs::path>{dir_ / "preferences.json.tmp"})
      << "only the planted link is left; every save removed or renamed its own file";
}

TEST_F(PreferencesTest, AFailedSaveRemovesItsTemporaryFile) {
  // Built while the path is still free, so the failure below arises in the save and not while
  // loading.
  Preferences prefs(file_);
  prefs.SetInt("a", 1);
  // A non-empty folder appears where the file goes: the rename cannot replace it.
  fs::create_directories(file_ / "inside");
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(Temporaries(dir_).empty());
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
}

// What goes is this file's own name followed by ".tmp", alone or with a dash and six characters:
// "linkto" has six and is removed, "toolong" has seven and stays.
TEST_F(PreferencesTest, StaleTemporariesOfThisSaveAreRemovedAndNothingElse) {
  const fs::path victim = dir_ / "victim.txt";
  WriteFile(victim, "not yours");
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"preferences.json.tmp", true},         {"preferences.json.tmp-a1B2c3", true},
      {"preferences.json.tmp-linkto", true},  {"preferences.json.tmp-toolong", false},
      {"preferences.json.tmpx", false},       {"other.json.tmp-a1B2c3", false},
      {"preferences.json.corrupt-1", false},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "preferences.json.tmp-linkto")
      fs::create_symlink(victim, dir_ / c.name);
    else
      WriteFile(dir_ / c.name, "left behind");
  }
  Preferences::RemoveStaleTemporaries(file_);
  // symlink_status looks at the link itself. A plain exists() would follow the link and report on
  // victim.txt, which is still there.
  for (const auto& c : cases)
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir_ / c.name)), c.removed) << c.name;
  EXPECT_EQ(ReadFile(victim), "not yours") << "a link is removed, not what it points at";
}

// Here the directory is in place before the store is built, so loading must not treat it as a
// broken file and move it aside, and saving must not replace it.
TEST_F(PreferencesTest, APathThatIsNotARegularFileIsNeitherMovedNorWritten) {
  fs::create_directories(file_);
  WriteFile(file_ / "letter.txt", "keep me");
  Preferences prefs(file_);
  prefs.SetInt("a", 1);
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(ReadFile(file_ / "letter.txt"), "keep me");
  EXPECT_EQ(OtherFiles(), std::vector<fs::path>{}) << "nothing moved aside or created";
}

// Nested(2, "[", "1", "]") gives [[1]]. The opening text may carry more than a bracket, such as a
// key, as long as each copy opens one level.
std::string Nested(size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string s;
  for (size_t i = 0; i < depth; ++i) s += open;
  s += inner;
  for (size_t i = 0; i < depth; ++i) s += close;
  return s;
}

// The limit is the deepest level still allowed: {"a":[]} has two levels, so it exceeds a limit of
// 1 but not of 2. Siblings do not add up, which is why [{},{},{}] also has a depth of 2.
TEST(JsonNesting, CountsArraysAndObjectsButNotBracketsInStrings) {
  const struct {
    std::string text;
    size_t limit;
    bool deeper;
  } cases[] = {
      {"{}", 1, false},
      {"{\"a\":[]}", 1, true},
      {"{\"a\":[]}", 2, false},
      {"{\"a\":\"[[[[[[\"}", 1, false},
      {"{\"a\":\"\\\"[[[\"}", 1, false},  // an escaped quote does not end the string
      {"[{},{},{}]", 2, false},
      {Nested(100000, "[", "", "]"), 64, true},
      {Nested(64, "[", "", "]"), 64, false},
      {Nested(65, "{\"k\":", "1", "}"), 64, true},
      {"]]]]{", 1, false},  // broken text is the parser's to refuse
  };
  // The cut keeps failure messages short, since some texts run to 100000 levels.
  for (const auto& c : cases)
    EXPECT_EQ(JsonNestsDeeperThan(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
}

// The third text is just over the limit: kMaxNesting arrays plus the object around them make
// kMaxNesting + 1 levels. The other two are deep enough to exhaust the stack of a reader that
// recurses once per level.
TEST_F(PreferencesTest, AFileNestedTooDeepIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string cases[] = {
      "{\"v\":" + Nested(100000, "[", "", "]") + "}",
      Nested(100000, "{\"k\":", "1", "}"),
      "{\"ok\":1,\"v\":" + Nested(Preferences::kMaxNesting, "[", "", "]") + "}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    for (const auto& f : OtherFiles()) fs::remove(f);
    WriteFile(file_, text);
    Preferences prefs(file_);
    EXPECT_FALSE(prefs.HasKey("v"));
    const auto aside = OtherFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Comparing sizes keeps a failure from printing the whole text.
    EXPECT_EQ(ReadFile(aside[0]).size(), text.size()) << "kept as it was";
    prefs.SetInt("a", 5);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Preferences(file_).GetInt("a"), 5);
  }
}

TEST_F(PreferencesTest, ResavingANestedValueNeverGrowsTheFile) {
  // About 40 kB: a value as deep as the store allows, wide at every level.
  std::string value = "0";
  // The loop wraps the value kMaxNesting - 2 times. The innermost number list adds one level and
  // the enclosing object another, so the document reaches the limit exactly; with a limit of 64
  // that would be 62 + 1 + 1.
  for (size_t level = 1; level < Preferences::kMaxNesting - 1; ++level)
    value = "[" + value + ",[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25," +
            "26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52," +
            "53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79," +
            "80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,102,103,104," +
            "105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124," +
            "125,126,127,128,129,130,131,132,133,134,135,136,137,138,139,140,141,142,143,144," +
            "145,146,147,148,149,150,151,152,153,154,155,156,157,158,159,160,161,162,163,164," +
            "165,166,167,168,169,170,171,172,173,174,175,176,177,178,179,180,181,182,183,184," +
            "185,186,187,188,189,190,191,192,193,194,195,196,197,198,199,200]]";
  const std::string original = "{\"nested\": " + value + ", \"n\": 1}";
  ASSERT_GT(original.size(), 40000u);
  WriteFile(file_, original);
  size_t previous = original.size();
  std::string first;
  // The first save may change the layout and is allowed 16 extra bytes. Later rounds must
  // reproduce its bytes exactly, so growth that repeats with each restart cannot hide.
  for (int run = 0; run < 3; ++run) {
    Preferences prefs(file_);  // a restart, then a save at exit
    ASSERT_TRUE(prefs.HasKey("nested"));
    ASSERT_TRUE(prefs.Save());
    const std::string saved = ReadFile(file_);
    // One member a line: a few bytes of layout per top-level member at most.
    EXPECT_LE(saved.size(), previous + (run == 0 ? 16 : 0)) << "run " << run;
    if (run == 0) first = saved;
    EXPECT_EQ(saved, first) << "run " << run;
    previous = saved.size();
  }
  // Stable bytes alone would not reveal lost data, so the value is also compared by content.
  EXPECT_EQ(Json::parse(ReadFile(file_)).at("nested"), Json::parse(value));
}

// A lock belongs to one save path and is held by the SaveLock that TryAcquire() hands out. A
// second request meanwhile gives InUse, an error naming the path and no lock object.
TEST_F(PreferencesTest, OneSaveLockPerSave) {
  std::unique_ptr<SaveLock> first, second, other;
  std::string error;
  ASSERT_EQ(SaveLock::TryAcquire(file_, first, error), SaveLock::Result::Acquired) << error;
  EXPECT_EQ(SaveLock::TryAcquire(file_, second, error), SaveLock::Result::InUse);
  EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(SaveLock::TryAcquire(dir_ / "another.json", other, error),
            SaveLock::Result::Acquired)
      << "another save is not held up";
  // Destroying the holder releases the lock, so the same request succeeds next.
  first.reset();
  EXPECT_EQ(SaveLock::TryAcquire(file_, second, error), SaveLock::Result::Acquired) << error;

  // A link planted as the lock file is not followed.
  const fs::path linked = dir_ / "linked.json";
  fs::create_symlink(dir_ / "elsewhere", SaveLock::LockPath(linked));
  std::unique_ptr<SaveLock> viaLink;
  EXPECT_EQ(SaveLock::TryAcquire(linked, viaLink, error), SaveLock::Result::Failed);
  // The link's target did not exist beforehand, so its absence now shows that no file was created
  // through the link.
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

}  // namespace
}  // namespace engine
