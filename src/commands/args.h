#pragma once
// Decoding of the page's arguments by the command table's types. The first argument that
// does not decode rejects the call with the shell's invalid-argument error naming the key and
// the command; the caller then stops without running anything.
//
// A call read from a message holds its arguments as the message's text until one is asked
// for: then it is read into the call's `args`, once.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bridge.h"

namespace mirabont {

class Args {
 public:
  explicit Args(platform::BridgeCall& call) : call_(call) {}

  std::optional<std::string> text(const char* key) const;
  // Present and null, or missing: an empty inner value.
  std::optional<std::optional<std::string>> optional_text(const char* key) const;
  // The member itself, not a copy (workspaces run to megabytes); null when refused.
  const platform::Json* value(const char* key) const;
  // The member as JSON text read into a tape, without a tree: the message's own bytes when
  // the call came as a message, else the member written out. Null when refused.
  const JsonTapeValue* value_text(const char* key);
  // The member moved out of the call (its place left null), for a value the command keeps.
  std::optional<platform::Json> take_value(const char* key);
  std::optional<std::int64_t> integer(const char* key) const;
  std::optional<std::uint64_t> unsigned_integer(const char* key) const;
  std::optional<bool> boolean(const char* key) const;

 private:
  const platform::Json* find(const char* key) const;
  void refuse(const char* key) const;
  platform::BridgeCall& call_;
  // value_text's answer, and the text and tape it owns when the member was a value.
  JsonTapeValue text_;
  std::string written_;
  JsonTape written_tape_;
};

}  // namespace mirabont
