// The JSON reader, the written-form check and the tape reader on any bytes: they agree on
// what they refuse, the check calls a text written form exactly when the writer gives back the
// same bytes, the tape's writer gives exactly the writer's bytes, and whatever the writer
// makes reads back as the same value in written form.
#include <cstdint>
#include <string_view>

#include "codecs/json_tape.h"
#include "codecs/strict_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = mirabont::read_json(text);
  auto check = mirabont::check_json_text(text);
  auto tape = mirabont::read_json_tape(text);
  if (check.fault != read.fault || tape.fault != read.fault) __builtin_trap();
  if (!read.ok()) return 0;
  std::string written = mirabont::write_json(read.value);
  if (check.written_form != (written == text)) __builtin_trap();
  std::string from_tape;
  mirabont::append_written(tape, 0, from_tape);
  if (from_tape != written) __builtin_trap();
  auto again = mirabont::check_json_text(written);
  if (again.fault != mirabont::JsonFault::none || !again.written_form) __builtin_trap();
  if (mirabont::read_json(written).value != read.value) __builtin_trap();
  return 0;
}
