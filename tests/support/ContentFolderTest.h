#pragma once
// A test whose content lives in a fresh temporary folder: the test writes the scenes and
// assets it needs, the engine's content types are registered and scenes are built from
// files by the fixture's engine. The folder is gone afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"

namespace engine::test {

class ContentFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-content-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    engine_.resources().SetRoot(root_);
    RegisterEngineContentTypes();
    content::Registry::instance().setKnownTags({});
    engine_.scenes().setBuilder(content::SceneReader::BuildScene);
  }
  void TearDown() override {
    engine_.resources().ClearCache();
    std::filesystem::remove_all(root_);
  }
  // Writes `text` to `relative` below the root, making its folder.
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }

  std::filesystem::path root_;
  Engine engine_;
};

}  // namespace engine::test
