#pragma once
// Punycode (RFC 3492) for labels of internationalised domain names. libidn2 has it but keeps
// it private; the domain conversion needs it to rebuild labels that libidn2 will not take.
#include <optional>
#include <string>
#include <string_view>

#include "url/code_points.h"

namespace mirabont {

// The encoding of a label's code points, without the "xn--" prefix; nullopt on overflow.
std::optional<std::string> punycode_encode(std::u32string_view label);
// The code points a Punycode text (without "xn--") stands for; nullopt when it is invalid.
std::optional<Points> punycode_decode(std::string_view text);

}  // namespace mirabont
