#include "commands/download_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/folders.h"
#include "platform/random_uuid.h"

namespace mirabont {
namespace {

std::mutex g_lookup_lock;
DownloadFolderLookup g_lookup;

std::optional<std::string> download_folder() {
  DownloadFolderLookup lookup;
  {
    std::lock_guard guard(g_lookup_lock);
    lookup = g_lookup;
  }
  return lookup ? lookup() : platform::user_download_dir();
}

// A write may be cut short (a signal, a size limit); keep going until every byte is out or
// the system reports an error.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

SavedFile write_new_file(const std::string& folder, std::string_view bytes, std::string_view extension) {
  std::string name = "Mirabont-" + platform::random_uuid_v4() + "." + std::string(extension);
  std::string path = folder + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return SavedFile{{}, "write_failed"};
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  // A close error after a successful fsync cannot lose data, but treat it as failure anyway:
  // the user must never be told a file was saved when the system said otherwise.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(path.c_str());
    return SavedFile{{}, "write_failed"};
  }
  return SavedFile{name, {}};
}

SavedFile save_to_downloads(std::string_view bytes, std::string_view extension) {
  auto folder = download_folder();
  if (!folder) return SavedFile{{}, "backup_folder"};
  return write_new_file(*folder, bytes, extension);
}

void set_download_folder_for_tests(DownloadFolderLookup lookup) {
  std::lock_guard guard(g_lookup_lock);
  g_lookup = std::move(lookup);
}

}  // namespace mirabont
