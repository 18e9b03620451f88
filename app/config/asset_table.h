#pragma once
// The compiled-in page files, as generated from the page build (gen-assets.mjs).
#include <cstddef>

namespace mirabont::config {

struct AssetRow {
  const char* key;        // URL path, e.g. "/assets/index-XXXX.js"
  unsigned offset;        // where its brotli stream starts in the blob
  unsigned packed_size;   // length of the brotli stream
  unsigned size;          // length once decompressed
};

extern const AssetRow kAssetRows[];
extern const std::size_t kAssetRowCount;
// CSP hash sources of the two scripts: the smoke-test module's first, the main module's second.
extern const char* const kScriptHashes[];
extern const std::size_t kScriptHashCount;
extern const unsigned char kWindowIcon[4096];  // 32 x 32 straight RGBA
extern const char kPageBackground[];           // "#rrggbb": the page body's colour
const unsigned char* asset_blob();

}  // namespace mirabont::config
