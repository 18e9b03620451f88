#pragma once
// Files that the user receives, written into the download folder: a fresh name
// "Mirabont-<random v4 UUID>.<extension>", created new (O_CREAT|O_EXCL, never replacing a
// file) with mode 0600, written whole, fully synced, and deleted again if any of that fails.
// The folder is never created. Tests may replace the folder lookup.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirabont {

// The bare file name that was written, or the error code.
struct SavedFile {
  std::string name;
  std::string error;  // "write_failed" or "backup_folder"; empty on success
};

// Writes `bytes` as a new file in `folder`.
SavedFile write_new_file(const std::string& folder, std::string_view bytes, std::string_view extension);

// The same in the user's download folder; "backup_folder" when the platform names none.
SavedFile save_to_downloads(std::string_view bytes, std::string_view extension);

// Replaces the platform's download folder lookup; null restores it.
using DownloadFolderLookup = std::function<std::optional<std::string>()>;
void set_download_folder_for_tests(DownloadFolderLookup lookup);

}  // namespace mirabont
