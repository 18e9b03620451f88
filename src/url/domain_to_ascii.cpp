#include "url/domain_to_ascii.h"

#include <fribidi.h>
#include <idn2.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "url/punycode.h"

namespace mirabont {
namespace {

// The labels of a domain, split on every "." (empty labels included).
std::vector<std::string_view> labels_of(std::string_view domain) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  for (std::size_t dot; (dot = domain.find('.', start)) != std::string_view::npos; start = dot + 1)
    labels.push_back(domain.substr(start, dot - start));
  labels.push_back(domain.substr(start));
  return labels;
}

// ß, final sigma, ZWNJ and ZWJ: the characters that UTS 46's two modes treat differently.
bool has_deviation_character(std::string_view label) {
  for (std::string_view d : {"\xc3\x9f", "\xcf\x82", "\xe2\x80\x8c", "\xe2\x80\x8d"})
    if (label.find(d) != std::string_view::npos) return true;
  return false;
}

// Text of the right-to-left scripts' blocks, which the bidi rule concerns.
bool has_right_to_left(std::string_view label) {
  for (char32_t c : utf8_decode(label))
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
      return true;
  return false;
}

// Whether libidn2's non-transitional refusal of a label may be retried without IDNA2008's
// extra rules: not when the modes map the label differently (a deviation character), and not
// for right-to-left text, whose bidi rule only the non-transitional lookup applies.
bool may_relax(std::string_view label) { return !has_deviation_character(label) && !has_right_to_left(label); }

// One label through libidn2, as its ASCII form; nullopt when libidn2 refuses it.
std::optional<std::string> idn2_label(const std::string& label, bool transitional_allowed) {
  char* converted = nullptr;
  auto lookup = [&](int flags) {
    return idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(label.c_str()),
                          reinterpret_cast<std::uint8_t**>(&converted), flags);
  };
  int rc = lookup(IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK && transitional_allowed) rc = lookup(IDN2_TRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::string out = converted;
  idn2_free(converted);
  return out;
}

// A label that libidn2 refuses as a whole for a rule UTS 46 does not have: ASCII (which
// UTS 46 keeps but for case) beside other text, or ß or final sigma (which the
// non-transitional mapping keeps as they are) beside a symbol. Each run of the other
// characters goes through libidn2 on its own; the kept characters stay.
std::optional<Points> map_runs(const Points& points) {
  auto kept = [](char32_t c) { return c < 0x80 || c == 0xDF || c == 0x3C2; };
  Points mapped;
  for (std::size_t i = 0; i < points.size();) {
    if (kept(points[i])) {
      mapped.push_back(ascii_lower(points[i++]));
      continue;
    }
    std::size_t j = i;
    while (j < points.size() && !kept(points[j])) ++j;
    std::string run = utf8_encode(points.substr(i, j - i));
    auto ascii = idn2_label(run, may_relax(run));
    if (!ascii) return std::nullopt;
    if (ascii->starts_with("xn--")) {
      auto decoded = punycode_decode(std::string_view(*ascii).substr(4));
      if (!decoded) return std::nullopt;
      mapped += *decoded;
    } else {
      for (char ch : *ascii) mapped.push_back(static_cast<unsigned char>(ch));
    }
    i = j;
  }
  return mapped;
}

// The ASCII form of a label's mapped Unicode form. UTS 46 checks a label once it is mapped,
// and a run may map to text that starts or ends in ASCII ("¼" is "1⁄4"), which splits the
// mapped label into other runs than the input's: a combining mark after the "¼" is one after
// ASCII only then. So the mapped form must come through its own runs unchanged, as it has to
// when its serialisation is parsed again.
std::optional<std::string> encode_mapped(const Points& mapped) {
  if (map_runs(mapped) != mapped) return std::nullopt;
  if (std::all_of(mapped.begin(), mapped.end(), [](char32_t c) { return c < 0x80; })) return utf8_encode(mapped);
  auto encoded = punycode_encode(mapped);
  if (!encoded) return std::nullopt;
  return "xn--" + *encoded;
}

std::optional<std::string> alabel_to_ascii(const std::string& label);

// A label that libidn2 refuses as a whole, mapped run by run. UTS 46 looks for "xn--" in the
// mapped label, so one that reads so only once mapped ("xn\u00AD--", whose soft hyphen maps
// to nothing) is taken as the Punycode it then is.
std::optional<std::string> label_around_ascii(std::string_view label) {
  auto mapped = map_runs(utf8_decode(label));
  if (!mapped) return std::nullopt;
  if (!mapped->starts_with(U"xn--")) return encode_mapped(*mapped);
  if (!std::all_of(mapped->begin(), mapped->end(), [](char32_t c) { return c < 0x80; })) return std::nullopt;
  return alabel_to_ascii(utf8_encode(*mapped));
}

// An "xn--" label that libidn2 refuses because its Unicode form holds ASCII punctuation:
// valid when that form is not plain ASCII and converts back to the very same label.
std::optional<std::string> alabel_around_ascii(std::string_view label) {
  std::string lower;
  for (char ch : label) lower.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(ch))));
  auto decoded = punycode_decode(std::string_view(lower).substr(4));
  if (!decoded || std::all_of(decoded->begin(), decoded->end(), [](char32_t c) { return c < 0x80; }))
    return std::nullopt;
  std::string text = utf8_encode(*decoded);
  if (has_right_to_left(text)) return std::nullopt;
  auto again = idn2_label(text, may_relax(text));
  if (!again) again = encode_mapped(*decoded);
  if (!again || *again != lower) return std::nullopt;
  return lower;
}

// An "xn--" label, as libidn2 checks it or else as above.
std::optional<std::string> alabel_to_ascii(const std::string& label) {
  auto ascii = idn2_label(label, may_relax(label));
  if (!ascii) ascii = alabel_around_ascii(label);
  return ascii;
}

// The bidi rule (RFC 5893, section 2) for one label's Unicode form, which UTS 46 applies to
// every label of a domain that has right-to-left text. libidn2 does not apply it to every
// label it maps (it took "א_\u0301", which ends in a neutral), so it is checked here, with
// the characters' bidi classes from FriBidi.
bool satisfies_bidi_rule(const Points& label) {
  if (label.empty()) return true;
  auto type = [](char32_t c) { return fribidi_get_bidi_type(static_cast<FriBidiChar>(c)); };
  FriBidiCharType first = type(label.front());
  bool rtl = first == FRIBIDI_TYPE_RTL || first == FRIBIDI_TYPE_AL;
  if (!rtl && first != FRIBIDI_TYPE_LTR) return false;
  bool en = false, an = false;
  for (char32_t c : label) {
    FriBidiCharType t = type(c);
    en |= t == FRIBIDI_TYPE_EN;
    an |= t == FRIBIDI_TYPE_AN;
    bool shared = t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_ES || t == FRIBIDI_TYPE_CS || t == FRIBIDI_TYPE_ET ||
                  t == FRIBIDI_TYPE_ON || t == FRIBIDI_TYPE_BN || t == FRIBIDI_TYPE_NSM;
    bool allowed = rtl ? shared || t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN
                       : shared || t == FRIBIDI_TYPE_LTR;
    if (!allowed) return false;
  }
  if (rtl && en && an) return false;
  std::size_t end = label.size();
  while (end > 0 && type(label[end - 1]) == FRIBIDI_TYPE_NSM) --end;
  if (end == 0) return false;
  FriBidiCharType last = type(label[end - 1]);
  if (rtl)
    return last == FRIBIDI_TYPE_RTL || last == FRIBIDI_TYPE_AL || last == FRIBIDI_TYPE_EN || last == FRIBIDI_TYPE_AN;
  return last == FRIBIDI_TYPE_LTR || last == FRIBIDI_TYPE_EN;
}

// A domain is a bidi domain when one of its labels holds R, AL or AN text; then every label
// must satisfy the bidi rule.
bool passes_bidi_check(const std::string& ascii_domain) {
  std::vector<Points> labels;
  for (auto label : labels_of(ascii_domain)) {
    bool alabel = label.size() >= 4 && label.substr(0, 4) == "xn--";
    if (!alabel) {
      labels.push_back(utf8_decode(label));
      continue;
    }
    auto decoded = punycode_decode(label.substr(4));
    if (!decoded) return false;
    labels.push_back(*decoded);
  }
  bool bidi_domain = false;
  for (const auto& label : labels)
    for (char32_t c : label) {
      FriBidiCharType t = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
      bidi_domain |= t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN;
    }
  if (!bidi_domain) return true;
  return std::all_of(labels.begin(), labels.end(), satisfies_bidi_rule);
}

}  // namespace

bool is_forbidden_domain_code_point(char32_t c) {
  if (c <= 0x20 || c == 0x7F) return true;  // C0 controls and space
  return std::u32string_view(U"#%/:<>?@[\\]^|").find(c) != std::u32string_view::npos;
}

// UTS 46 ToASCII, non-transitional, CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off.
// On plain ASCII without "xn--" labels that is lower-casing; other labels go to libidn2.
std::optional<std::string> domain_to_ascii(const Points& domain) {
  // The UTS 46 mappings onto ASCII that decide how a domain splits and whether it stays
  // plain: the other full stops, the fullwidth forms of ASCII and the ideographic space.
  // libidn2 would apply them too, but it also refuses ASCII punctuation that UTS 46 (with
  // STD3 rules off) keeps, so these labels must not reach it.
  Points mapped;
  for (char32_t c : domain) {
    if (c == 0x3002 || c == 0xFF61) c = '.';
    else if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    else if (c == 0x3000) c = ' ';
    mapped.push_back(c);
  }
  // ASCII comes out of the mapping as it went in (but for case), so a forbidden ASCII code
  // point fails the host anyway; refusing it here also keeps NUL away from libidn2.
  for (char32_t c : mapped)
    if (c < 0x80 && is_forbidden_domain_code_point(c)) return std::nullopt;
  std::string text = utf8_encode(mapped);
  std::string out;
  bool first = true;
  for (auto label : labels_of(text)) {
    if (!first) out.push_back('.');
    first = false;
    bool ascii = std::all_of(label.begin(), label.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    bool alabel = label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
                  label[3] == '-';
    if (ascii && !alabel) {
      for (char ch : label) out.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(ch))));
      continue;
    }
    // In non-transitional mode libidn2 adds IDNA2008's code point and hyphen rules, which
    // UTS 46 does not have (symbols, emoji); its transitional mode does without them. The
    // two modes map alike unless the label holds one of the four deviation characters.
    std::string owned(label);
    std::optional<std::string> ascii_label;
    if (alabel) {
      ascii_label = alabel_to_ascii(owned);
    } else {
      ascii_label = idn2_label(owned, may_relax(owned));
      if (!ascii_label && !has_right_to_left(owned)) ascii_label = label_around_ascii(owned);
    }
    if (!ascii_label) return std::nullopt;
    out += *ascii_label;
  }
  if (out.empty() || !passes_bidi_check(out)) return std::nullopt;
  return out;
}

}  // namespace mirabont
