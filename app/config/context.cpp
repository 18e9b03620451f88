/*
 * Supplies the start-up context and the lookups behind AssetSet. build_context fills an AppContext
 * from literals and the generated asset table, passing the version text through the strict parser
 * first. AssetSet holds no data of its own: its methods read the global table, and get unpacks a
 * fresh copy on each call, so callers own what they receive.
 */
#include "config/context.h"

#include <brotli/decode.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "config/asset_table.h"

namespace mirabont::config {
namespace {

bool parse_number(std::string_view s, std::uint64_t& out) {
  // A lone "0" is a valid number, but "01" is not.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool valid_identifiers(std::string_view s, bool numeric_rule) {
  if (s.empty()) return false;
  size_t start = 0;
  // The bound is <= so that a trailing dot is caught: after "a." start equals the size, the part
  // is empty and the text is refused.
  while (start <= s.size()) {
    size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    bool all_digits = true;
    for (char c : part) {
      bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!alnum) return false;
      all_digits = all_digits && c >= '0' && c <= '9';
    }
    // Refuses "01" but accepts "0" and "0a". The rule is on for pre-release identifiers and off
    // for build metadata, where "001" is allowed.
    if (numeric_rule && all_digits && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

const AssetRow* find_row(std::string_view key) {
  for (std::size_t i = 0; i < kAssetRowCount; ++i)
    if (key == kAssetRows[i].key) return &kAssetRows[i];
  return nullptr;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view core = text;
  // The build part must be cut off before looking for a dash, since it may contain one:
  // "1.0.0+a-b" has build "a-b" and no pre-release. "1.0.0-rc.1+5" splits into "5", "rc.1" and
  // "1.0.0".
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    if (!valid_identifiers(v.build, false)) return std::nullopt;
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(core.substr(dash + 1));
    if (!valid_identifiers(v.pre_release, true)) return std::nullopt;
    core = core.substr(0, dash);
  }
  auto d1 = core.find('.');
  if (d1 == std::string_view::npos) return std::nullopt;
  auto d2 = core.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  if (!parse_number(core.substr(0, d1), v.major) || !parse_number(core.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
      !parse_number(core.substr(d2 + 1), v.patch))
    return std::nullopt;
  return v;
}

std::optional<std::vector<std::uint8_t>> AssetSet::get(std::string_view key) const {
  const AssetRow* row = find_row(key);
  if (!row) return std::nullopt;
  std::vector<std::uint8_t> out(row->size);
  // Goes in as the room available and comes back as the bytes written. Comparing it with the row's
  // size afterwards rejects a stream that unpacks to less than the table promises.
  size_t out_size = out.size();
  auto result = BrotliDecoderDecompress(row->packed_size, asset_blob() + row->offset, &out_size, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != row->size) return std::nullopt;
  return out;
}

bool AssetSet::contains(std::string_view key) const { return find_row(key) != nullptr; }

std::vector<std::string> AssetSet::keys() const {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < kAssetRowCount; ++i) keys.emplace_back(kAssetRows[i].key);
  return keys;
}

std::vector<std::string> AssetSet::script_hashes(std::string_view) const {
  // The two pointers select the vector's range constructor, which makes one string per table
  // entry.
  return {kScriptHashes, kScriptHashes + kScriptHashCount};
}

AppContext build_context() {
  AppContext ctx;
  constexpr std::string_view kVersion = "0.1.6";
  auto version = parse_semantic_version(kVersion);
  if (!version) throw std::logic_error("the compiled-in version does not parse");
  ctx.identity = {"Mirabont", *version, std::string(kVersion), "com.mirabont.desktop", "mirabont"};
  ctx.dev_url = "http://127.0.0.1:4193/";
  ctx.frontend_dist = "../dist";
  ctx.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                      "icons/icon.ico"};
  ctx.window.label = "main";
  ctx.window.page = "index.html";
  ctx.window.title = "Mirabont";
  ctx.window.background = kPageBackground;
  ctx.window.width = 1320;
  ctx.window.height = 860;
  ctx.window.min_width = 820;
  ctx.window.min_height = 620;
  // There is no script-src here, so policy_for_page builds one from default-src and adds the
  // hashes and nonce to 'self'.
  ctx.csp =
      "default-src 'self'; connect-src ipc: http://ipc.localhost; img-src 'self' data:; font-src 'self' data:; "
      "media-src 'self' data:; style-src 'self' 'unsafe-inline'; object-src 'none'; frame-src 'none'; "
      "base-uri 'none'; form-action 'none'";
  ctx.capability = {"main", "", {"main"}, true, {}};
  // A view of the static array, not a copy: 32 * 32 pixels of 4 bytes make its 4096.
  ctx.window_icon_rgba = std::span<const std::uint8_t>(kWindowIcon, sizeof kWindowIcon);
  return ctx;
}

}  // namespace mirabont::config
