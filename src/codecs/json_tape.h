#pragma once
// A JSON text read once into a flat list of its values, in text order, each naming its bytes
// in the text: no tree, and no string copied. It accepts and refuses exactly what read_json
// (strict_json.h) does, under the same nesting limit, so a command can keep a large member of
// the page's message as the text it came in (`save`'s workspace), look into it, and store it
// in the writer's form without the library building and writing a tree of it. The fuzz target
// `strict_json_fuzz` holds it to the library: the same faults, and append_written gives the
// bytes of write_json(read_json(text)).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/strict_json.h"

namespace mirabont {

struct JsonToken {
  enum class Kind : std::uint8_t { object, array, string, number, literal };
  Kind kind = Kind::literal;
  // A string without escapes, or an integer within 64 bits other than "-0": the writer
  // gives back its bytes as they are.
  bool plain = true;
  std::uint32_t count = 0;  // an object's members (each a name token, then the value) or an array's items
  std::size_t next = 0;     // the index of the first token after this value and everything in it
  std::size_t begin = 0, end = 0;  // the value's bytes, quotes and brackets included
};

struct JsonTape {
  std::string_view text;
  std::vector<JsonToken> tokens;  // the root value is the first; empty unless ok()
  JsonFault fault = JsonFault::none;

  bool ok() const { return fault == JsonFault::none; }
  const JsonToken& operator[](std::size_t index) const { return tokens[index]; }
  std::string_view bytes(std::size_t index) const {
    return text.substr(tokens[index].begin, tokens[index].end - tokens[index].begin);
  }
  // The value of the member `name` of the object at `object`: the last one, as the reader
  // keeps it; npos when there is none.
  std::size_t member(std::size_t object, std::string_view name) const;
  // The text that a string token stands for, escapes undone.
  std::string string(std::size_t index) const;
};

inline constexpr std::size_t kNoToken = static_cast<std::size_t>(-1);

// One value of an accepted text: its tape and the index of its first token.
struct JsonTapeValue {
  const JsonTape* tape = nullptr;
  std::size_t index = 0;
  std::string_view bytes() const { return tape->bytes(index); }
};

// Reads the text as read_json does, skipping a leading byte-order mark like it.
JsonTape read_json_tape(std::string_view text);

// Appends write_json of the value at `index` of an accepted text: compact, every object's
// members once (the last of a repeated name) in ascending byte order of their names.
void append_written(const JsonTape& tape, std::size_t index, std::string& out);

}  // namespace mirabont
