// The web link parser: compared input by input with Node's built-in WHATWG URL parser on a
// committed corpus of hard cases plus a fresh random batch (each of our serialisations parsed
// again to itself), and a few fixed cases that show the normalisations the link command
// relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "test_support.h"
#include "url/web_url.h"

namespace mirabont::testing {
namespace {

using platform::Json;

// Our verdict in the oracle's form: "refused", or [href, username, password, hostname].
Json verdict(const std::string& input) {
  auto result = parse_web_url(input);
  if (result.status != WebUrlStatus::parsed) return "refused";
  const WebUrl& url = result.url;
  return Json::array({url.href(), url.username, url.password, url.host});
}

// The one difference allowed: we refuse where Node made an "xn--" label. libidn2 keeps some
// IDNA2008 rules that UTS 46 lacks (the parser works around the common ones), and current
// UTS 46 refuses an "xn--" label whose Punycode holds only ASCII, which Node 20 still takes.
// Never the other way round, never a different serialisation.
bool stricter_idna(const Json& ours, const Json& node) {
  if (ours != "refused" || !node.is_array()) return false;
  std::string host = "." + node[3].get<std::string>();
  return host.find(".xn--") != std::string::npos;
}

std::vector<std::string> corpus() {
  std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/unit/data/web_url_corpus.jsonl");
  std::vector<std::string> inputs;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) inputs.push_back(Json::parse(line).get<std::string>());
  return inputs;
}

// Random links stitched from the pieces where parsers go wrong.
std::vector<std::string> generated(std::uint32_t seed, int count) {
  static const std::vector<std::string> schemes = {"http://", "https://", "HTTP://", "hTtPs:", "http:\\\\", "http:/",
                                                   " https://", "ftp://", "http:////"};
  static const std::vector<std::string> pieces = {
      "a", "B", "z9", "-", "_", ".", "..", "...", "/", "\\", "@", ":", "::", "[", "]", "?", "#", "%", "%2e", "%2E",
      "%41", "%zz", "%c3%a4", "%00", "0", "1", "08", "0x", "0X7f", "255", "256", "4294967295", "65535", "65536", " ",
      "\t", "\n", "'", "\"", "<", ">", "`", "{", "}", "^", "|", "~", "!", "$", "&", "(", ")", "*", "+", ",", ";", "=",
      "\xc3\xa4", "\xc3\x9f", "\xcf\x82", "\xe2\x82\xac", "\xe3\x80\x82", "\xef\xbc\x8e", "\xef\xbc\xa1", "\xc2\xa0",
      "\xf0\x9f\x98\x80", "\xd7\x90", "\xd8\xa8", "\xcc\x81", "\xe2\x80\x8d", "\xe2\x85\xab", "\xe2\x91\xb4",
      "xn--", "com", "www", "ffff", "1.2.3.4", "::1", "::ffff:", "127.0.0.1", "user:pw@"};
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    if (i % 4 == 0) {  // a share of IPv6 hosts, near-valid so that most of them parse
      static const std::vector<std::string> groups = {"0", "00", "0000", "1", "ffff", "ABCD", "db8", "12345", "g1", ""};
      static const std::vector<std::string> tails = {"", "", "", "1.2.3.4", "255.0.0.01", "1.2.3", "0.0.0.0"};
      int n = static_cast<int>(rng() % 9), gap = static_cast<int>(rng() % 10);
      std::string s = "http://[";
      for (int k = 0; k < n; ++k) {
        if (k == gap) s += "::";
        else if (k > 0) s += ":";
        s += groups[rng() % 5 == 0 ? rng() % groups.size() : rng() % 5];
      }
      if (gap >= n) s += rng() % 2 ? "::" : "";
      std::string tail = tails[rng() % tails.size()];
      if (!tail.empty()) s += (s.back() == ':' || s.back() == '[' ? "" : ":") + tail;
      out.push_back(s + "]/");
      continue;
    }
    std::string s = schemes[rng() % schemes.size()];
    int n = 1 + static_cast<int>(rng() % 10);
    for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
    out.push_back(std::move(s));
  }
  return out;
}

TEST(WebUrlTest, AgreesWithNodeOnCorpusAndRandomBatch) {
  auto inputs = corpus();
  ASSERT_GT(inputs.size(), 300u);
  // A fresh batch each run; WEB_URL_SEED repeats the batch of a reported seed.
  const char* fixed = std::getenv("WEB_URL_SEED");
  const std::uint32_t seed = fixed ? static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
  ::testing::Test::RecordProperty("random_seed", std::to_string(seed));
  auto batch = generated(seed, 3000);
  inputs.insert(inputs.end(), batch.begin(), batch.end());

  std::string lines;
  for (const auto& input : inputs) lines += Json(input).dump() + "\n";
  auto node = run_process({"/usr/bin/env", "node", std::string(TESTS_SOURCE_DIR) + "/unit/data/web_url_oracle.mjs"}, lines);
  ASSERT_EQ(node.exit_code, 0) << node.err;
  std::istringstream answers(node.out);
  int mismatches = 0, stricter = 0;
  for (const auto& input : inputs) {
    std::string line;
    ASSERT_TRUE(std::getline(answers, line)) << "node answered fewer lines";
    Json expected = Json::parse(line);
    Json ours = verdict(input);
    // What we produce we must take back as it is, whatever Node does with it.
    if (ours.is_array()) {
      Json again = verdict(ours[0].get<std::string>());
      if (again != ours && ++mismatches <= 40)
        ADD_FAILURE() << "input " << Json(input).dump() << " (seed " << seed << ")\n  ours: " << ours.dump()
                      << "\n  parsed again: " << again.dump();
    }
    if (ours == expected) continue;
    if (stricter_idna(ours, expected)) {
      if (++stricter <= 10)
        std::printf("[ web url ] refused, Node took: %s -> %s\n", Json(input).dump().c_str(), expected.dump().c_str());
      continue;
    }
    if (++mismatches <= 40)
      ADD_FAILURE() << "input " << Json(input).dump() << " (seed " << seed << ")\n  node: " << expected.dump()
                    << "\n  ours: " << ours.dump();
  }
  EXPECT_EQ(mismatches, 0) << "of " << inputs.size() << " inputs, random seed " << seed;
  std::printf("[ web url ] %zu inputs, %d of them refused where Node made an xn-- label, seed %u\n", inputs.size(),
              stricter, seed);
}

// The normalisations that matter most, pinned here so that they hold whatever Node does.
TEST(WebUrlTest, NormalisesTheHardParts) {
  struct Case {
    std::string input;
    std::string href;  // empty: not a parsed http(s) URL
    WebUrlStatus status = WebUrlStatus::parsed;
  };
  const Case cases[] = {
      {"HTTPS://EXAMPLE.COM", "https://example.com/"},
      {" \t\nhttp://exa\tmple.com:80/a\n ", "http://example.com/a"},
      {"http:\\\\example.com\\a\\..\\b", "http://example.com/b"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433", "http://127.0.0.1/"},
      {"http://0177.0.0.01", "http://127.0.0.1/"},
      {"http://127.0.0.1.", "http://127.0.0.1/"},
      {"http://4294967296", ""},
      {"http://1.2.3.4.5", ""},
      {"http://example.0x", ""},  // ends in a number that is not an address
      {"http://[0:0:1:0:0:0:0:0]", "http://[0:0:1::]/"},
      {"http://[1:0:0:1:0:0:0:1]", "http://[1:0:0:1::1]/"},
      {"http://[::ffff:1.2.3.4]:8080", "http://[::ffff:102:304]:8080/"},
      {"http://[1::2::3]", ""},
      {"https://faß.de/", "https://xn--fa-hia.de/"},  // non-transitional: ß stays
      {"https://אב.com/", "https://xn--4dbc.com/"},
      {"https://א_\u0301/", ""},       // a right-to-left label may not end in a neutral
      {"https://אב.1com/", ""},         // every label of a right-to-left domain keeps the bidi rule
      {"http:+¼\ufe24", ""},            // the mark follows ASCII once ¼ is mapped to "1⁄4"
      // "xn--" once the soft hyphen is mapped away: Punycode, checked as if written so
      {"http://x\u00adn--2-/", ""},      // of plain ASCII
      {"http://xn\u00ad---7ht/", ""},    // not as it would be encoded
      {"http://xn\u00ad--hne'-ooa/", "http://xn--hne'-ooa/"},
      {"https://ＥＸＡＭＰＬＥ。com", "https://example.com/"},
      {"http://a b.com", ""},
      {"http://a%2Fb.com", ""},
      {"http://ex%41mple.com", "http://example.com/"},
      {"http://x/%2e/a/.%2E/b/%2e%2E", "http://x/"},
      {"http://x/a/b/../../..", "http://x/"},
      {"http://x/ \"<>`{}|^?' \"<>`{}|^#' \"<>`{}|^",
       "http://x/%20%22%3C%3E%60%7B%7D|^?%27%20%22%3C%3E`{}|^#'%20%22%3C%3E%60{}|^"},
      {"http://a@b:c@d/", "http://a%40b:c@d/"},
      {"http://example.com:65536", ""},
      {"http://example.com:0443/", "http://example.com:443/"},
      {"https://example.com:0443/", "https://example.com/"},
      {"mailto:x@y", "", WebUrlStatus::other_scheme},
      {"example.com/path", "", WebUrlStatus::failure},
  };
  for (const auto& c : cases) {
    auto result = parse_web_url(c.input);
    auto expected = c.href.empty() && c.status == WebUrlStatus::parsed ? WebUrlStatus::failure : c.status;
    EXPECT_EQ(result.status, expected) << c.input;
    if (expected == WebUrlStatus::parsed) {
      EXPECT_EQ(result.url.href(), c.href) << c.input;
    }
  }
}

}  // namespace
}  // namespace mirabont::testing
