// A page that saves the way the game's preferences do (a temporary file beside the save,
// written, then renamed over it) as fast as it can, one save a frame, so that the browser
// tests can reload it in the middle of saving and look at what the next page finds.
// Console lines: "probe: restored <n> <file text>" at start, "probe: saved <k>" after each save,
// "probe: save failed <errno text>" when a rename is refused.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/BrowserStorage.h"

namespace {
const char* const kFolder = "/home/web_user/saves";
const std::string kSave = std::string(kFolder) + "/progress.json";
long g_count = 0;

bool SaveOnce() {
  const std::string temp = kSave + ".tmp-probe";
  // Grows with the count so that a torn save would show as text that does not parse.
  const std::string text = "{\"count\":" + std::to_string(g_count) + ",\"pad\":\"" +
                           std::string(static_cast<size_t>(g_count % 500), 'x') + "\"}";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::close(fd) != 0) {
    std::printf("probe: save failed writing: %s\n", std::strerror(errno));
    return false;
  }
  if (std::rename(temp.c_str(), kSave.c_str()) != 0) {
    std::printf("probe: save failed %s\n", std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void Frame() {
  ++g_count;
  if (SaveOnce()) std::printf("probe: saved %ld\n", g_count);
}
}  // namespace

int main() {
  const int restored = engine::platform::KeepFolderInBrowserStorage(kFolder);
  std::ifstream in(kSave, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::printf("probe: restored %d %s\n", restored, text.str().c_str());
  // The count goes on from the saved one, so the tests can tell a fresh start from a restore.
  if (const char* at = std::strstr(text.str().c_str(), "\"count\":")) g_count = std::atol(at + 8);
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
