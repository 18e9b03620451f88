/*
 * Getters look their key up through find, test the type of what it returns, and on a mismatch
 * reject the call through refuse and return empty. Values read from the message are kept in the
 * call's args, so later lookups of the same key find them there.
 */
#include "commands/args.h"

#include <limits>

#include "codecs/strict_json.h"

namespace mirabont {

// Null covers both unusable arguments and a missing key. A member already in args wins over the
// message's text.
const platform::Json* Args::find(const char* key) const {
  if (!call_.args_valid || !call_.args.is_object()) return nullptr;
  auto it = call_.args.find(key);
  if (it != call_.args.end()) return &*it;
  if (!call_.message) return nullptr;
  auto at = call_.message->member(call_.message_args, key);
  if (at == kNoToken) return nullptr;
  // The message was checked whole, so its members read.
  return &(call_.args[key] = read_json(call_.message->bytes(at)).value);
}

// Each successful call overwrites the same text_, so an earlier answer must not be used after a
// second call.
const JsonTapeValue* Args::value_text(const char* key) {
  if (call_.args_valid && call_.args.is_object() && !call_.args.contains(key) && call_.message) {
    auto at = call_.message->member(call_.message_args, key);
    if (at != kNoToken) return &(text_ = {call_.message.get(), at});
  }
  const auto* v = value(key);
  if (!v) return nullptr;
  written_ = write_json(*v);
  written_tape_ = read_json_tape(written_);
  return &(text_ = {&written_tape_, 0});
}

void Args::refuse(const char* key) const {
  call_.answer->reject(platform::invalid_argument_rejection(call_.name, key));
}

std::optional<std::string> Args::text(const char* key) const {
  const auto* v = find(key);
  if (!v || !v->is_string()) return refuse(key), std::nullopt;
  return v->get<std::string>();
}

std::optional<std::optional<std::string>> Args::optional_text(const char* key) const {
  // Checked here because find's null alone would make unusable arguments look like an omitted
  // option.
  if (!call_.args_valid || !call_.args.is_object()) return refuse(key), std::nullopt;
  const auto* v = find(key);
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return refuse(key), std::nullopt;
  return std::optional<std::string>(v->get<std::string>());
}

const platform::Json* Args::value(const char* key) const {
  const auto* v = find(key);
  if (!v) refuse(key);
  return v;
}

std::optional<platform::Json> Args::take_value(const char* key) {
  // This must come first: it reads the member into args and refuses a missing key, which the
  // indexing below would otherwise insert as null.
  if (!value(key)) return std::nullopt;
  return std::move(call_.args[key]);
}

// The JSON reader keeps numbers written with a fraction or an exponent as floating point,
// so "3.0" and "3e0" never count as integers.
std::optional<std::int64_t> Args::integer(const char* key) const {
  const auto* v = find(key);
  if (v && v->is_number_unsigned()) {
    // A larger number, such as 9223372036854775808, falls through to the refusal. It must not
    // reach the next branch, since the library's is_number_integer is true for unsigned values
    // too.
    auto u = v->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
  } else if (v && v->is_number_integer()) {
    return v->get<std::int64_t>();
  }
  return refuse(key), std::nullopt;
}

std::optional<std::uint64_t> Args::unsigned_integer(const char* key) const {
  const auto* v = find(key);
  if (v && v->is_number_unsigned()) return v->get<std::uint64_t>();
  // A value held as signed passes if it is not negative; casting -1 would give
  // 18446744073709551615.
  if (v && v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return refuse(key), std::nullopt;
}

std::optional<bool> Args::boolean(const char* key) const {
  const auto* v = find(key);
  if (!v || !v->is_boolean()) return refuse(key), std::nullopt;
  return v->get<bool>();
}

}  // namespace mirabont
