/*
 * Mirrors one folder of Emscripten's in-memory file system into localStorage. Stored files are
 * written back first, then FS.rename and FS.close are wrapped so that later changes reach the
 * storage; on other platforms the function does nothing.
 */
#include "engine/platform/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cerrno>

#include <spdlog/spdlog.h>

// Stored text is the file's bytes as character codes 0-255 (lossless whatever the bytes, and
// one storage unit per byte for the ASCII a save is), under "railsketch:file:<absolute path>".
// Returns the number of files restored, or -1 when localStorage cannot be used.
// clang-format off
EM_JS(int, railsketch_keep_folder, (const char* folderPtr, int enospc), {
  let folder = PATH.normalize(UTF8ToString(folderPtr));
  while (folder.length > 1 && folder.endsWith("/")) folder = folder.slice(0, -1);
  const prefix = "railsketch:file:";
  FS.mkdirTree(folder);
  let storage;
  try {
    storage = window.localStorage;
    // Browsers may throw on the property itself or on its use, so both are tried before anything
    // depends on them.
    storage.getItem(prefix);
  } catch (e) {
    err("browser storage: localStorage is not available (" + e + ")");
    return -1;
  }
  const toText = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  };
  const toBytes = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const inFolder = (path) => PATH.dirname(path) === folder;

  let restored = 0;
  for (let i = 0; i < storage.length; ++i) {
    const key = storage.key(i);
    // Skips other keys of the page and files in subfolders; only direct children of the folder
    // count.
    if (!key.startsWith(prefix) || !inFolder(key.substring(prefix.length))) continue;
    // Runs before the hooks below are installed, so restoring does not store the files again.
    FS.writeFile(key.substring(prefix.length), toBytes(storage.getItem(key)));
    ++restored;
  }

  const rename = FS.rename;
  FS.rename = function(from, to) {
    const source = PATH.normalize(from);
    const target = PATH.normalize(to);
    let previous = null;
    let stored = false;
    if (inFolder(target) && source !== target && FS.isFile(FS.stat(source).mode)) {
      // Kept for undoing the store; null means the target had no entry.
      previous = storage.getItem(prefix + target);
      try {
        storage.setItem(prefix + target, toText(FS.readFile(source)));
        stored = true;
      } catch (e) {
        err("browser storage: cannot store " + target + " (" + e + ")");
        // Thrown before the real rename, so both files in memory stay as they were.
        throw new FS.ErrnoError(enospc);
      }
    }
    try {
      rename.call(this, from, to);
    } catch (e) {
      // The rename failed after the store succeeded, so the target's old entry is put back or the
      // new one removed.
      if (stored) {
        if (previous === null) storage.removeItem(prefix + target);
        else storage.setItem(prefix + target, previous);
      }
      throw e;
    }
    // Comes last, so a failed rename never loses the source's entry.
    if (inFolder(source) && source !== target) storage.removeItem(prefix + source);
  };

  const close = FS.close;
  FS.close = function(stream) {
    const path = stream.path ? PATH.normalize(stream.path) : "";
    // The low two bits hold the access mode: 0 is read-only, 1 write-only, 2 read-write. Path and
    // mode are taken before the stream is closed.
    const written = (stream.flags & 3) !== 0;
    close.call(this, stream);
    if (written && inFolder(path) && PATH.basename(path).includes(".corrupt-")) {
      try {
        storage.setItem(prefix + path, toText(FS.readFile(path)));
      } catch (e) {
        // Only logged, since the file is already closed and remains in memory.
        err("browser storage: cannot store " + path + " (" + e + ")");
      }
    }
  };
  return restored;
});
// clang-format on

namespace engine::platform {

// Each call wraps the FS functions once more, which is why it should run once. ENOSPC is passed in
// so the script uses the C library's own value.
int KeepFolderInBrowserStorage(const std::filesystem::path& folder) {
  const std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();
  const int restored = railsketch_keep_folder(absolute.c_str(), ENOSPC);
  if (restored < 0)
    spdlog::warn("saves: the browser keeps no storage for this page; {} lasts until it closes",
                 absolute);
  else
    spdlog::info("saves: {} file(s) of {} restored from the browser's storage", restored, absolute);
  return restored;
}

}  // namespace engine::platform

#else

namespace engine::platform {

// 0 means no files were copied back, not a failure.
int KeepFolderInBrowserStorage(const std::filesystem::path&) { return 0; }

}  // namespace engine::platform

#endif
