/*
 * Turns a request path into a body, a MIME type and, for HTML, a Content-Security-Policy.
 * serve_asset drives the work: request_key normalises the path, a short list of candidate keys is
 * tried against the asset set, and the key that hits, rather than the one asked for, decides the
 * type and whether policy_for_page runs. No state is kept between calls. The nonce is the caller's
 * to supply; fresh_nonce makes one, but serve_asset does not call it.
 */
#include "config/asset_server.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

namespace mirabont::config {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string: for "%41" i + 2 is 2, below the size of 3, and the
    // result is 4 * 16 + 1 = 65, "A". A cut-off "%4" is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // With the loop's own ++i this passes all three characters. Decoded output is not scanned
        // again, so "%2541" becomes "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool starts_with_bytes(std::span<const std::uint8_t> c, std::string_view sig, size_t at = 0) {
  if (c.size() < at + sig.size()) return false;
  for (size_t i = 0; i < sig.size(); ++i)
    if (c[at + i] != static_cast<std::uint8_t>(sig[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string request_key(std::string_view path) {
  // Runs before decoding, so only a literal slash is dropped: "/docs/" becomes "/docs", while
  // "/docs%2F" becomes "/docs/".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  size_t first = decoded.find_first_not_of('/');
  std::string rest = first == std::string::npos ? std::string() : decoded.substr(first);
  if (rest.empty()) rest = "index.html";
  return "/" + rest;
}

std::string policy_for_page(std::string_view policy, const std::vector<std::string>& script_hashes,
                            std::string_view nonce) {
  std::vector<std::pair<std::string, std::string>> directives;  // name, sources
  size_t start = 0;
  while (start < policy.size()) {
    size_t end = policy.find(';', start);
    std::string_view part = trim(policy.substr(start, end == std::string_view::npos ? policy.npos : end - start));
    if (!part.empty()) {
      // A directive without a space is all name: substr takes npos as "to the end", and the empty
      // source list makes the output loop write the bare name back.
      size_t space = part.find(' ');
      std::string name(part.substr(0, space));
      std::string sources(space == std::string_view::npos ? "" : trim(part.substr(space + 1)));
      directives.emplace_back(std::move(name), std::move(sources));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Returns the first directive of that name, the one browsers honour when a name repeats. The
  // pointer goes into the vector, so an emplace_back may invalidate it; script-src is therefore
  // looked up again after the fallback is added.
  auto find = [&](std::string_view name) -> std::string* {
    for (auto& d : directives)
      if (d.first == name) return &d.second;
    return nullptr;
  };
  // A missing script-src would otherwise fall back to default-src; it starts from those sources
  // so that the page's own module files keep loading once hashes and a nonce are added.
  if (!find("script-src")) {
    const std::string* fallback = find("default-src");
    directives.emplace_back("script-src", fallback ? *fallback : std::string("'self'"));
  }
  std::string nonce_source = "'nonce-" + std::string(nonce) + "'";
  auto append = [](std::string& sources, const std::string& source) {
    if (!sources.empty()) sources += ' ';
    sources += source;
  };
  std::string* script = find("script-src");
  for (const auto& h : script_hashes) append(*script, h);
  append(*script, nonce_source);
  // style-src keeps no nonce: a nonce there would switch off its 'unsafe-inline', and the
  // page's inline styles (style attributes, editor styles) would stop applying.

  std::string out;
  for (const auto& [name, sources] : directives) {
    if (!out.empty()) out += "; ";
    out += name;
    if (!sources.empty()) out += ' ' + sources;
  }
  return out;
}

std::string mime_type_for(std::string_view key, std::span<const std::uint8_t> c) {
  // The extension is tried first because these text formats have no signature to test. The other
  // types are recognised by their leading bytes, whatever the key says.
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".js") || ends_with(key, ".mjs")) return "text/javascript";
  if (starts_with_bytes(c, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(c, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with_bytes(c, "GIF87a") || starts_with_bytes(c, "GIF89a")) return "image/gif";
  // RIFF is a container: bytes 0 to 3 are the tag, 4 to 7 a size that varies, and 8 to 11 name the
  // content, so both tests are needed to tell WebP from WAV.
  if (starts_with_bytes(c, "RIFF") && starts_with_bytes(c, "WEBP", 8)) return "image/webp";
  if (starts_with_bytes(c, "RIFF") && starts_with_bytes(c, "WAVE", 8)) return "audio/wav";
  if (starts_with_bytes(c, "wOF2")) return "font/woff2";
  if (starts_with_bytes(c, "wOFF")) return "font/woff";
  if (starts_with_bytes(c, "<svg") || starts_with_bytes(c, "<?xml")) return "image/svg+xml";
  if (starts_with_bytes(c, "%PDF-")) return "application/pdf";
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AppContext& ctx, std::string_view path, std::string_view nonce) {
  std::string key = request_key(path);
  // For "/docs" this tries "/docs", "/docs.html", "/docs/index.html" and then "/index.html". The
  // exact key must come first, or a page could hide a file of that very name.
  for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (!ctx.assets.contains(candidate)) continue;
    auto bytes = ctx.assets.get(candidate);
    // A key that is present but cannot be unpacked ends the search; later candidates are not
    // tried.
    if (!bytes) return std::nullopt;
    ServedAsset served{candidate, std::move(*bytes), "", ""};
    // Reads served.body because bytes has already been moved from.
    served.mime = mime_type_for(candidate, served.body);
    if (ends_with(candidate, ".html")) served.csp = policy_for_page(ctx.csp, ctx.assets.script_hashes(candidate), nonce);
    return served;
  }
  return std::nullopt;
}

std::string fresh_nonce() {
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for a nonce");
  // Base64 turns 16 bytes into 6 groups of 4, 24 characters, and EVP_EncodeBlock adds a
  // terminating NUL, so 25 of the 32 are used. The returned n leaves the NUL out.
  unsigned char text[32];
  int n = EVP_EncodeBlock(text, raw, sizeof raw);
  return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
}

}  // namespace mirabont::config
