#pragma once
// The content check: loads every content file through the real content loader, and each
// stage scene composed as the game composes a stage, and reports what would stop the game or
// a stage from playing, and values absurd for it (a station off the ground, an object beyond
// 10,000 units). Every message names the file, and the object and the field where there is one
// ("<file>: object 'start': ..."). A file that fails only because another one does (a stage
// built from a broken prefab) is reported once, for the file at fault. A problem is a
// message, never a crash or an exception; a message about the configuration never shows a
// value of it. The game runs the same check at start-up and stops with the messages.
//
// Each check reads the content under the root it is given, on an engine of its own,
// headless, so none may exist when it is called; afterwards no engine and no
// application-level context is left, and nothing loaded for the check lingers.
// Main thread only.
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace railsketch {

// The problems of one stage scene under `contentRoot`; empty when it is sound.
std::vector<std::string> CheckStageScene(const std::filesystem::path& contentRoot,
                                         const std::string& sceneName);

// The problems of the stage catalogue: it loads, and every stage's scene exists and is in the
// scene list.
std::vector<std::string> CheckStageCatalogue(const std::filesystem::path& contentRoot);

// The problems of every content file the game reads apart from the stage scenes: each asset
// file (prefabs with the ProjectContext, meshes, animations, AppConfig, AudioConfig, the
// templates, the catalogue...) loaded as the game loads it, and the Game scene read in full.
std::vector<std::string> CheckContentFiles(const std::filesystem::path& contentRoot);

// Everything: the files, every stage scene of the scene list ("Stage1".."Stage15") and the
// catalogue. `stages`, when given, receives the number of stage scenes checked.
std::vector<std::string> CheckContent(const std::filesystem::path& contentRoot,
                                      size_t* stages = nullptr);

// CheckContent, written one line per problem and then a summary ("content check: 15
// stages, no problems", or "content check: 15 stages, 2 problems"). Returns 0 when there
// was none, 1 otherwise.
int RunContentCheck(std::ostream& out, const std::filesystem::path& contentRoot);

}  // namespace railsketch
