#pragma once
// Domain to ASCII as the WHATWG URL Standard has it: UTS 46 ToASCII, non-transitional, with
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off. Plain ASCII labels (no "xn--") are
// lower-cased here; every other label goes to libidn2. libidn2 adds IDNA2008's own code
// point and hyphen rules to UTS 46, so a label it refuses is retried in its transitional
// mode (plain UTS 46, which maps alike but for four deviation characters) or rebuilt run by
// run around the ASCII it will not take. UTS 46 checks a label once it is mapped, so a label
// rebuilt so must come through its own runs unchanged, and one that reads "xn--" only once
// mapped (a soft hyphen mapped away) is checked as Punycode; a serialisation parses again.
// Right-to-left text keeps libidn2's strict answer, since only that applies the bidi rule.
// What is left stricter than UTS 46: symbols that map to ASCII punctuation, a combining mark
// after ASCII (also where a mapping puts ASCII before it), right-to-left text beside symbols,
// an "xn--" label whose Punycode is not the one its Unicode form encodes to.
#include <optional>
#include <string>

#include "url/code_points.h"

namespace mirabont {

// The ASCII form, or nullopt when the domain is not valid (or empty once mapped).
std::optional<std::string> domain_to_ascii(const Points& domain);

// C0 controls, space, DEL and # % / : < > ? @ [ \ ] ^ |.
bool is_forbidden_domain_code_point(char32_t c);

}  // namespace mirabont
