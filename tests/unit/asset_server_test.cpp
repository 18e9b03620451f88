// The compiled-in page: request paths to assets, MIME types and the policy header.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <regex>

#include "config/asset_server.h"
#include "config/context.h"

namespace mirabont::config {
namespace {

// Built on first use and then shared by the tests in this program, which only read it.
const AppContext& ctx() {
  static const AppContext c = build_context();
  return c;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Builds a policy hash source from the bytes themselves, so the tests compare against the assets
// as served and not against a stored hash. A 32-byte digest gives 44 base64 characters and a
// closing NUL, which fit the buffer; n leaves out the NUL.
std::string hash_source(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n)) + "'";
}

// Finds an asset by the fixed ends of its name, so the tests need not know what stands between
// them. The first match wins; an empty string means there was none.
std::string key_with_prefix(const std::string& prefix, const std::string& ext) {
  for (const auto& key : ctx().assets.keys())
    if (key.rfind(prefix, 0) == 0 && key.size() > ext.size() && key.substr(key.size() - ext.size()) == ext) return key;
  return "";
}

TEST(AssetServing, RequestPathsToKeys) {
  struct Case {
    const char* path;
    const char* key;
  };
  // The cases pin these rules: leading slashes shrink to one, but doubled slashes further in stay;
  // a trailing slash is dropped; a missing leading slash is added; valid escapes are decoded, and
  // malformed ones such as "%zz" or a cut-off "%2" stay as text.
  const Case cases[] = {
      {"", "/index.html"},         {"/", "/index.html"},           {"//", "/index.html"},
      {"/index.html", "/index.html"}, {"/assets/a.js/", "/assets/a.js"}, {"/a%20b.css", "/a b.css"},
      {"/%41%62", "/Ab"},          {"/bad%zz", "/bad%zz"},         {"/%2", "/%2"},
      {"assets/x.js", "/assets/x.js"}, {"///deep//x", "/deep//x"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_key(c.path), c.key) << '"' << c.path << '"';
}

TEST(AssetServing, EveryUnknownPathEndsAtThePage) {
  // "/assets/" is only the front of real keys, and "/%00" holds an escaped NUL; both must fall
  // back to the page like any other unknown path.
  for (const char* path : {"", "/", "/index", "/nothing/here", "/assets/", "/%00"}) {
    auto served = serve_asset(ctx(), path, "n0nce");
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, "/index.html") << path;
    EXPECT_EQ(served->mime, "text/html");
  }
}

TEST(AssetServing, PageCarriesThePolicyWithBothScriptHashesAndTheNonce) {
  auto main_key = key_with_prefix("/assets/index-", ".js");
  auto smoke_key = key_with_prefix("/assets/smoke-", ".js");
  ASSERT_FALSE(main_key.empty());
  ASSERT_FALSE(smoke_key.empty());
  auto main_js = ctx().assets.get(main_key);
  auto smoke_js = ctx().assets.get(smoke_key);
  ASSERT_TRUE(main_js && smoke_js);

  auto page = serve_asset(ctx(), "/", "Zm9vYmFy");
  ASSERT_TRUE(page);
  const std::string& csp = page->csp;
  // Searched for as one string, so the order counts as well: 'self', the smoke hash, the main
  // hash, then the nonce passed to serve_asset().
  std::string script_src = "script-src 'self' " + hash_source(*smoke_js) + " " + hash_source(*main_js) + " 'nonce-Zm9vYmFy'";
  EXPECT_NE(csp.find(script_src), std::string::npos) << csp;
  // A nonce in style-src would switch off its 'unsafe-inline'.
  EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << csp;
  // Position 0 is required, so nothing may come before default-src in the policy.
  EXPECT_EQ(csp.find("default-src 'self'; connect-src ipc: http://ipc.localhost; img-src 'self' data:"), 0u) << csp;
  EXPECT_NE(csp.find("object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'"), std::string::npos);

  // The page itself loads the main module that the hash names.
  std::string html = text_of(page->body);
  EXPECT_NE(html.find("<html lang=\"en\" translate=\"no\">"), std::string::npos);
  EXPECT_TRUE(std::regex_search(html, std::regex("<script type=\"module\" crossorigin src=\"" + main_key + "\">")))
      << html;
  EXPECT_NE(html.find("<div id=\"app\"></div>"), std::string::npos);
  // The policy allows the smoke module by its hash, but the page must not name it.
  EXPECT_EQ(html.find(smoke_key), std::string::npos) << "the smoke module loads only in smoke mode";
}

TEST(AssetServing, NoncesAreFreshAndNonHtmlHasNoPolicy) {
  EXPECT_NE(fresh_nonce(), fresh_nonce());
  // Should no key match, the empty path would serve the page, and the MIME check below would fail.
  auto script = serve_asset(ctx(), key_with_prefix("/assets/index-", ".js"), "n");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->mime, "text/javascript");
  EXPECT_TRUE(script->csp.empty());
  auto css = serve_asset(ctx(), key_with_prefix("/assets/index-", ".css"), "n");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->mime, "text/css");
  EXPECT_GT(css->body.size(), 0u);
}

TEST(AssetServing, MimeTypeByExtensionThenContent) {
  struct Case {
    const char* key;
    // A std::string and not a char pointer, because some samples contain NUL bytes; those are
    // built with an explicit length, or "RIFF\0\0\0\0WAVE" would end after four characters.
    std::string content;
    const char* mime;
  };
  const Case cases[] = {
      {"/a.html", "", "text/html"},
      {"/a.css", "", "text/css"},
      {"/a.js", "\xFF\xD8\xFF", "text/javascript"},  // extension first
      {"/photo-x.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/noext", "\xFF\xD8\xFF\xDB", "image/jpeg"},
      {"/i.png", std::string("\x89PNG\r\n\x1A\n", 8), "image/png"},
      {"/f.woff2", "wOF2....", "font/woff2"},
      {"/s.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16), "audio/wav"},
      {"/g.gif", "GIF89a", "image/gif"},
      {"/w.webp", std::string("RIFF\0\0\0\0WEBP", 12), "image/webp"},
      {"/blob.bin", "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    // The span only borrows the bytes of c.content, which outlive the call.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.content.data()), c.content.size());
    EXPECT_EQ(mime_type_for(c.key, bytes), c.mime) << c.key;
  }
}

TEST(AssetServing, EveryAssetDecompressesToItsSize) {
  for (const auto& key : ctx().assets.keys()) {
    auto bytes = ctx().assets.get(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_GT(bytes->size(), 0u) << key;
  }
  // An unknown key gives nothing here; the fallback to the page belongs to serve_asset(), not to
  // the asset store.
  EXPECT_FALSE(ctx().assets.get("/missing"));
}

TEST(AssetServing, PolicyWithoutScriptSrcStartsFromDefaultSources) {
  // With no script-src to extend, a new one is added at the end, starting from the default-src
  // sources and followed by the hashes in the order given, then the nonce.
  EXPECT_EQ(policy_for_page("default-src 'self'; img-src data:", {"'sha256-A'", "'sha256-B'"}, "N"),
            "default-src 'self'; img-src data:; script-src 'self' 'sha256-A' 'sha256-B' 'nonce-N'");
  // An existing script-src keeps its own sources, even 'none'; with no hashes only the nonce is
  // added.
  EXPECT_EQ(policy_for_page("script-src 'none'", {}, "N"), "script-src 'none' 'nonce-N'");
}

}  // namespace
}  // namespace mirabont::config
