// The update image check on a 128 MiB image: the program's verify_artifact (length, SHA-256,
// the hexadecimal comparison) taking turns with OpenSSL's SHA-256 of the same bytes, called
// directly; medians and their ratio.
//
// update_hash_bench [ROUNDS]
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "update/verify.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes its own copy, so sorting leaves the caller's samples in run order. With an even count it
// returns the upper of the two middle values: {1, 2, 3, 4} gives 3. The list must not be empty,
// which the minimum of one round in main ensures.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string openssl_sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) std::abort();
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The bytes are read as unsigned so that the shift yields an index from 0 to 15; 0xAF becomes
// "af".
std::string hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0xf]);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one round.
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::string image(mirabont::update::kMaxImageBytes, '\0');
  std::mt19937_64 rng(20261231);
  for (std::size_t i = 0; i + 8 <= image.size(); i += 8) {
    std::uint64_t v = rng();
    std::copy_n(reinterpret_cast<const char*>(&v), 8, image.data() + i);
  }
  // The expected digest is worked out before the clock starts, so neither timing includes it.
  mirabont::update::Artifact artifact{image.size(), hex(openssl_sha256(image))};

  std::vector<double> project, anchor;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    bool ok = mirabont::update::verify_artifact(artifact, image);
    // One reading ends the first measurement and starts the second.
    auto t1 = Clock::now();
    auto digest = openssl_sha256(image);
    auto t2 = Clock::now();
    if (!ok || digest.size() != 32) {
      std::fprintf(stderr, "update_hash_bench: the image did not verify\n");
      return 1;
    }
    project.push_back(ms_between(t0, t1));
    anchor.push_back(ms_between(t1, t2));
  }
  double p = median(project), a = median(anchor);
  std::printf("update image check, SHA-256 of a 128 MiB image (n=%d, taking turns):\n", rounds);
  // Bytes / 1e3 / ms equals 10^6 bytes per second: 100,000,000 bytes in 50 ms print as 2000 MB/s.
  // A ratio above 1 means verify_artifact took longer.
  std::printf("  verify_artifact %8.1f ms (%.0f MB/s)   OpenSSL EVP %8.1f ms (%.0f MB/s)   ratio %.2f\n", p,
              static_cast<double>(image.size()) / 1e3 / p, a, static_cast<double>(image.size()) / 1e3 / a, p / a);
  return 0;
}
