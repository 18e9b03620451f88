// Both readers are event handlers of the library's parser, which is itself iterative: the
// nesting count stops a text at its first level past the limit, and nothing recurses.
#include "codecs/strict_json.h"

#include <charconv>
#include <vector>

namespace mirabont {
namespace {

using Json = nlohmann::json;

// Builds the tree the library's own reader would build, counting the open containers.
class TreeBuilder {
 public:
  TreeBuilder(Json& root, bool unique_members) : root_(root), unique_members_(unique_members) {}

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) { return add(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return fail(JsonFault::malformed); }  // never in JSON text
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(std::string& name) {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    auto [member, added] = members.try_emplace(std::move(name));
    if (!added && unique_members_) return fail(JsonFault::repeated_member);
    member_ = &member->second;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail(JsonFault::malformed);
  }

  JsonFault fault = JsonFault::none;

 private:
  // Where the next value goes: the root, the end of the open array, or the member just named.
  Json* place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool add(Json&& value) {
    place(std::move(value));
    return true;
  }
  bool open(Json&& container) {
    if (open_.size() == kMaxJsonDepth) return fail(JsonFault::too_deep);
    // Only the innermost open container grows, so pointers to the open ones stay valid.
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  bool fail(JsonFault why) {
    fault = why;
    return false;
  }

  Json& root_;
  bool unique_members_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
};

// Follows the text's events and compares each with the bytes that write_json would make of
// it at that point; the first difference ends the comparison, not the reading.
class FormCheck {
 public:
  explicit FormCheck(std::string_view text) : text_(text) {}

  bool null() { return scalar("null"); }
  bool boolean(bool value) { return scalar(value ? "true" : "false"); }
  bool number_integer(Json::number_integer_t value) { return integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return integer(value); }
  bool number_float(Json::number_float_t value, const std::string&) {
    if (!same_) return true;
    return scalar(Json(value).dump());
  }
  bool string(std::string& value) {
    before_value();
    expect_string(value);
    return true;
  }
  bool binary(Json::binary_t&) { return fail(JsonFault::malformed); }
  bool start_object(std::size_t) { return open('{', true); }
  bool key(std::string& name) {
    Frame& frame = frames_.back();
    if (!frame.first) expect(',');
    frame.first = false;
    std::size_t at = pos_;
    bool plain = expect_string(name);
    if (same_) {
      // The members of a written object come once each, in ascending byte order. A name
      // written without escapes is its own bytes in the text; others are kept aside.
      std::string_view current = plain ? text_.substr(at + 1, name.size()) : std::string_view(name);
      if (frame.named && !(frame.last < current)) same_ = false;
      if (!plain) current = frame.kept = name;
      frame.last = current;
      frame.named = true;
    }
    expect(':');
    return true;
  }
  bool end_object() { return close('}'); }
  bool start_array(std::size_t) { return open('[', false); }
  bool end_array() { return close(']'); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail(JsonFault::malformed);
  }

  JsonTextCheck result() const { return {fault_, fault_ == JsonFault::none && same_ && pos_ == text_.size()}; }

 private:
  struct Frame {
    bool object;
    bool first = true;
    bool named = false;
    std::string_view last;  // the previous member's name
    std::string kept;       // its storage when the text wrote it with escapes
  };

  // Inside an array every value but the first follows a comma; in an object `key` wrote it.
  void before_value() {
    if (frames_.empty() || frames_.back().object) return;
    if (!frames_.back().first) expect(',');
    frames_.back().first = false;
  }
  void expect(std::string_view bytes) {
    if (!same_) return;
    if (text_.compare(pos_, bytes.size(), bytes) != 0) same_ = false;
    else pos_ += bytes.size();
  }
  void expect(char c) { expect(std::string_view(&c, 1)); }
  bool scalar(std::string_view written) {
    before_value();
    expect(written);
    return true;
  }
  template <typename Integer>
  bool integer(Integer value) {
    if (!same_) return true;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return scalar(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // True when the string stood in the text without escapes. Such text up to the next quote
  // is the string itself, and the writer copies it as it is: it holds no control character
  // (the reader refuses those raw), no quote and no backslash. A string with escapes is
  // compared with what the writer makes of it.
  bool expect_string(const std::string& value) {
    if (!same_) return false;
    if (pos_ >= text_.size() || text_[pos_] != '"') return same_ = false;
    std::size_t close = text_.find('"', pos_ + 1);
    std::string_view raw = text_.substr(pos_ + 1, close - pos_ - 1);
    if (raw.find('\\') == std::string_view::npos) {
      if (raw.size() != value.size()) return same_ = false;
      pos_ = close + 1;
      return true;
    }
    expect(write_json(Json(value)));
    return false;
  }
  bool open(char bracket, bool object) {
    if (frames_.size() == kMaxJsonDepth) return fail(JsonFault::too_deep);
    before_value();
    expect(bracket);
    frames_.push_back(Frame{object});
    return true;
  }
  bool close(char bracket) {
    frames_.pop_back();
    expect(bracket);
    return true;
  }
  bool fail(JsonFault why) {
    fault_ = why;
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool same_ = true;
  JsonFault fault_ = JsonFault::none;
  std::vector<Frame> frames_;
};

JsonRead read_with(std::string_view text, bool unique_members) {
  JsonRead read;
  TreeBuilder builder(read.value, unique_members);
  // Strict: after the one value only whitespace may follow.
  if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true)) {
    read.fault = builder.fault == JsonFault::none ? JsonFault::malformed : builder.fault;
    read.value = nullptr;  // what was built so far goes
  }
  return read;
}

}  // namespace

JsonRead read_json(std::string_view text) { return read_with(text, false); }

std::optional<nlohmann::json> parse_json_unique_members(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  auto read = read_with(text, true);
  if (!read.ok()) return std::nullopt;
  return std::move(read.value);
}

std::string write_json(const nlohmann::json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

JsonTextCheck check_json_text(std::string_view text) {
  FormCheck check(text);
  if (!Json::sax_parse(text.begin(), text.end(), &check, Json::input_format_t::json, true)) {
    auto result = check.result();
    if (result.fault == JsonFault::none) result.fault = JsonFault::malformed;
    result.written_form = false;
    return result;
  }
  return check.result();
}

}  // namespace mirabont
