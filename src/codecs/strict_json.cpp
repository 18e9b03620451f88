// Both readers are event handlers of the library's parser, which is itself iterative: the
// nesting count stops a text at its first level past the limit, and nothing recurses. The
// written form is recognised by a scan of its own (written_form.h), much faster than the
// library's reader on long strings.
#include "codecs/strict_json.h"

#include <vector>

#include "codecs/written_form.h"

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

// Reads the text's events without keeping anything but the count of open containers.
class DepthCheck {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return fail(JsonFault::malformed); }
  bool start_object(std::size_t) { return open(); }
  bool key(std::string&) { return true; }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail(JsonFault::malformed);
  }

  JsonFault fault = JsonFault::none;

 private:
  bool open() { return ++open_ <= kMaxJsonDepth || fail(JsonFault::too_deep); }
  bool close() {
    --open_;
    return true;
  }
  bool fail(JsonFault why) {
    fault = why;
    return false;
  }
  std::size_t open_ = 0;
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
  // The program's own text, which is what the store holds, passes the fast scan alone.
  if (is_written_form(text)) return {JsonFault::none, true};
  DepthCheck check;
  if (!Json::sax_parse(text.begin(), text.end(), &check, Json::input_format_t::json, true))
    return {check.fault == JsonFault::none ? JsonFault::malformed : check.fault, false};
  return {JsonFault::none, false};
}

}  // namespace mirabont
