#pragma once
// src/url: the URL parser (this file), with its parts: code points, Punycode and domain to
// ASCII.
//
// A parser for absolute web links by the WHATWG URL Standard, as far as the http and https
// schemes need it: input clean-up (C0/space trimming, tab and newline removal), credentials,
// the host parser (IPv4 in every number form, IPv6 with compression, forbidden code points,
// domain to ASCII through libidn2 in UTS 46 non-transitional mode), ports, path dot segments,
// the percent-encode sets of path, query and fragment, and the serialiser. Any other scheme is
// only recognised as such; relative references (no base URL) are failures.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirabont {

struct WebUrl {
  std::string scheme;  // "http" or "https"
  std::string username, password;
  std::string host;                  // serialised: domain, dotted IPv4 or bracketed IPv6
  std::optional<std::uint16_t> port;  // null when it is the scheme's default
  std::vector<std::string> path;
  std::optional<std::string> query, fragment;

  std::string href() const;  // the URL serialiser
};

enum class WebUrlStatus {
  failure,       // not a valid absolute URL (as far as this parser can tell)
  other_scheme,  // a scheme other than http or https; nothing else was parsed
  parsed,
};

struct WebUrlResult {
  WebUrlStatus status = WebUrlStatus::failure;
  WebUrl url;  // filled when parsed
};

// Parses UTF-8 text; invalid UTF-8 sequences count as U+FFFD, as in the page's own strings.
WebUrlResult parse_web_url(std::string_view input);

}  // namespace mirabont
