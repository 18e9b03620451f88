/*
 * Puts the image bytes into a new folder, syncs and closes the file, and only then hands its path
 * to the desktop. Errors travel as text, with an empty optional for success, so each step runs
 * only while none is set. After a success the folder and image stay in place.
 */
#include "update/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/browser.h"
#include "platform/random_uuid.h"

namespace mirabont::update {
namespace {

// Reads errno, so it must run directly after the failing call.
std::string os_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::string> write_private_file(const std::string& folder, const std::string& name, std::string_view bytes,
                                              bool& made_folder) {
  made_folder = false;
  if (mkdir(folder.c_str(), 0700) != 0) return os_error("cannot create the install folder");
  made_folder = true;
  std::string path = folder + "/" + name;
  // O_EXCL: a file (or a link) already there is never written through.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return os_error("cannot create the image file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One write may take fewer bytes than asked; `done` moves on by what was taken and the loop
    // sends the rest.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is built before close, which may itself change errno.
      auto error = os_error("cannot write the image file");
      close(fd);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) {
    auto error = os_error("cannot sync the image file");
    close(fd);
    return error;
  }
  if (close(fd) != 0) return os_error("cannot close the image file");
  return std::nullopt;
}

std::optional<std::string> open_installer(const std::string& path) {
  std::string reason = platform::open_file_and_wait(path);
  if (reason.empty()) return std::nullopt;
  return "installer failed: " + reason;
}

std::optional<std::string> install_image(const std::string& updates_dir, const std::string& file_name,
                                         std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(updates_dir, ec);  // mode 0777 less the file-creation mask
  if (ec) return "cannot create " + updates_dir + ": " + ec.message();

  std::string folder = updates_dir + "/" + platform::random_uuid_v4();
  bool made_folder = false;
  auto error = write_private_file(folder, file_name, bytes, made_folder);
  if (!error) error = open_installer(folder + "/" + file_name);
  if (!error) return std::nullopt;
  // Only what this install made is removed: a folder that already existed is another's.
  if (made_folder) {
    // The file goes first, since rmdir refuses a folder that still holds something. If the image
    // was never created, unlink fails without effect and the empty folder is still removed.
    unlink((folder + "/" + file_name).c_str());
    rmdir(folder.c_str());  // only when empty
  }
  return error;
}

}  // namespace mirabont::update
