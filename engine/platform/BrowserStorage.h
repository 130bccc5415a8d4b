#pragma once
// Keeps the files of one folder in the browser's persistent storage (localStorage), so that a
// web page's save outlives the page. On the desktop the folder is on disk already and
// KeepFolderInBrowserStorage does nothing.
//
// In a browser the program's files live in memory and vanish with the page. Calling
// KeepFolderInBrowserStorage(folder) once, before anything in the folder is read:
// - copies every file stored for that folder by an earlier page back into it, byte for byte;
// - from then on, a file renamed into the folder (how a save replaces its file) is stored
//   under its path in the same step, before the rename happens: if the browser refuses it
//   (storage full, or switched off), the rename fails with ENOSPC, so the file in memory and
//   the stored one never disagree and the save reports its failure as a full disk;
// - a file renamed out of the folder is no longer stored; a file written and closed whose
//   name holds ".corrupt-" (an unreadable save set aside) is stored too, so it is not lost.
// One setItem per save, synchronous and atomic in every browser: a reload or a closed tab at
// any moment leaves the previous save or the new one, never a mix and never neither. (IDBFS
// would also persist the folder, but only at the next asynchronous syncfs, which a reload soon
// after a save overtakes, losing it.)
#include <filesystem>

namespace engine::platform {

// Returns the number of files copied back, or -1 (logged) when the browser gives no storage:
// the folder then lasts as long as the page.
int KeepFolderInBrowserStorage(const std::filesystem::path& folder);

}  // namespace engine::platform
