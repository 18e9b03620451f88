#pragma once
// src/codecs: strict text codecs shared by the commands and the backend bridge: this JSON
// reader and writer, standard base64 (base64_strict.h) and UUID text (uuid_text.h).
//
// Every JSON text that enters the program (the backend's answers, stored payloads, the
// keychain's session, and the page's bridge messages through the tape reader of
// json_tape.h, which refuses exactly what this reader refuses) is read under one nesting
// limit checked as the text is read: a deeper text is refused after its first kMaxJsonDepth levels, before any
// tree is built, so no later step (writing, comparing, freeing) can recurse past what the
// stack holds. The update manifest's reader has a tighter limit of its own.
//
// The writer is the one form the program writes: compact, every object's members once and in
// ascending byte order, text that is not UTF-8 replaced. check_json_text tells, without
// building a tree, whether a text is already exactly that form, so that it can be handed on as
// it is (a stored workspace going back to the page through `load`): a scan of its own
// (written_form.h) recognises the form at memory speed, and only other text goes through the
// library's reader to learn what is wrong with it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mirabont {

// Arrays and objects open at once, counted from the outermost: "[]" is 1 deep, "[[]]" 2.
// The page's deepest record, a rich note nested as far as its editor allows (32 node levels,
// two JSON levels each), lies about 75 levels down in a bridge message; 512 leaves a wide
// margin above that. Writing, copying or comparing a value this deep, all recursive in the
// library, takes under 100 KiB of stack in the release build and under 1 MiB in the sanitizer
// build (measured), against the 8 MiB that the main thread and the task threads get.
inline constexpr std::size_t kMaxJsonDepth = 512;

enum class JsonFault {
  none,
  malformed,         // not one JSON value with nothing but whitespace around it
  too_deep,          // nested deeper than kMaxJsonDepth
  repeated_member,   // an object names a member twice (only where members must be unique)
};

struct JsonRead {
  nlohmann::json value;  // null unless `fault` is none
  JsonFault fault = JsonFault::none;
  bool ok() const { return fault == JsonFault::none; }
};

// One JSON value within the nesting limit. Like the library's reader, it skips a leading
// byte-order mark and keeps the last of repeated members.
JsonRead read_json(std::string_view text);

// For records that must be unambiguous: like read_json, but an object that names a member
// twice, at any depth, or a leading byte-order mark makes the text unreadable.
std::optional<nlohmann::json> parse_json_unique_members(std::string_view text);

// The program's JSON text of a value: compact, members in byte order (nlohmann::json keeps
// object members in a std::map, whose string order is byte order).
std::string write_json(const nlohmann::json& value);

struct JsonTextCheck {
  JsonFault fault = JsonFault::none;  // as read_json would answer
  bool written_form = false;          // the text equals write_json of its value, byte for byte
};

// Reads the text as read_json does, without building a tree.
JsonTextCheck check_json_text(std::string_view text);

}  // namespace mirabont
