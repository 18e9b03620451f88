#pragma once
// The application context: everything the shell reads once at start-up. Every value here is a
// literal of the program; nothing is read from disk.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirabont::config {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
};
// Strict semantic-version parse ("MAJOR.MINOR.PATCH[-pre][+build]"); nullopt when malformed.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct Identity {
  std::string product_name;
  SemanticVersion version;
  std::string version_text;
  std::string identifier;
  std::string package_short_name;
};

struct WindowSpec {
  std::string label, page, title;
  std::string background;  // "#rrggbb", painted before the page's first frame
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool centred = true, resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, visible = true, focused = true;
  bool shell_handles_file_drops = false;  // false: files reach the page as HTML drag and drop
  bool follows_system_theme = true;
};

struct Capability {
  std::string identifier, description;
  std::vector<std::string> windows;
  bool local_pages_only = true;
  std::vector<std::string> permissions;  // empty: no shell command is allowed
};

// One page file, decompressed on demand.
class AssetSet {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::vector<std::string> keys() const;
  // Script hash sources for an HTML page: the global list plus the page's own (none here).
  std::vector<std::string> script_hashes(std::string_view key) const;
};

struct AppContext {
  Identity identity;
  std::string dev_url;  // where a development build would load the page from
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  WindowSpec window;
  std::string csp;
  Capability capability;
  AssetSet assets;
  std::span<const std::uint8_t> window_icon_rgba;  // 32 x 32
};

// Builds the context; throws std::logic_error when a compiled-in literal does not parse.
AppContext build_context();

}  // namespace mirabont::config
