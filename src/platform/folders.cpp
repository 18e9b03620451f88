/*
 * Asks GLib for the user's folders and wraps two file calls, so that a failure comes back as false
 * with the errno text in `error`.
 */
#include "platform/folders.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace mirabont::platform {

std::string user_data_dir() { return g_get_user_data_dir(); }
std::string user_cache_dir() { return g_get_user_cache_dir(); }

std::optional<std::string> user_download_dir() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir && *dir) return std::string(dir);
  // Reached when the lookup gives null or an empty name. GLib allocates the joined path, so it is
  // copied into `found` before it is freed.
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::optional<std::string> found;
  if (g_file_test(fallback, G_FILE_TEST_IS_DIR)) found = fallback;
  g_free(fallback);
  return found;
}

bool create_dir_all(const std::string& path, std::string& error) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool set_mode(const std::string& path, unsigned mode, std::string& error) {
  if (chmod(path.c_str(), mode) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace mirabont::platform
