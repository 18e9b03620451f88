// The tape reader follows the library's lexer and parser rule for rule (whitespace, the
// byte-order mark, a zero byte read as the end of the text, escapes and surrogate pairs,
// UTF-8, number syntax, a number too large for a double refused), keeps its open containers
// in a list of its own and never recurses. The writer walks the tape with a list of its own
// too. Numbers other than plain integers are rare in a workspace; the library itself reads
// and writes those, so their form is its own.
#include "codecs/json_tape.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "codecs/json_bytes.h"
#include "url/code_points.h"

namespace mirabont {
namespace {

using Kind = JsonToken::Kind;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits after "\u" at `at` (which points at the backslash), or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    int digit = hex_digit(text[at + k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

class TapeReader {
 public:
  explicit TapeReader(JsonTape& tape) : tape_(tape), text_(tape.text) {}

  JsonFault run() {
    if (peek() == '\xEF') {
      if (text_.compare(0, 3, "\xEF\xBB\xBF") != 0) return JsonFault::malformed;
      at_ = 3;
    }
    enum class Next { value, name, after };
    Next next = Next::value;
    for (;;) {
      skip_space();
      if (next == Next::name) {
        if (peek() != '"') return JsonFault::malformed;
        ++tape_.tokens[open_.back()].count;
        if (!string()) return JsonFault::malformed;
        skip_space();
        if (peek() != ':') return JsonFault::malformed;
        ++at_;
        next = Next::value;
        continue;
      }
      if (next == Next::value) {
        if (!open_.empty() && tape_.tokens[open_.back()].kind == Kind::array) ++tape_.tokens[open_.back()].count;
        char c = peek();
        if (c == '{' || c == '[') {
          if (open_.size() == kMaxJsonDepth) return JsonFault::too_deep;
          bool object = c == '{';
          open_.push_back(tape_.tokens.size());
          token(object ? Kind::object : Kind::array);
          ++at_;
          skip_space();
          if (peek() == (object ? '}' : ']')) {
            close();
            next = Next::after;
          } else {
            next = object ? Next::name : Next::value;
          }
          continue;
        }
        bool scanned = c == '"'   ? string()
                       : c == 't' ? literal("true")
                       : c == 'f' ? literal("false")
                       : c == 'n' ? literal("null")
                                  : number();
        if (!scanned) return JsonFault::malformed;
        next = Next::after;
        continue;
      }
      // After a value: the end, a comma and the next one, or the close of its container.
      // The library's lexer takes a zero byte for the end of the text.
      if (open_.empty()) return peek() == '\0' ? JsonFault::none : JsonFault::malformed;
      bool object = tape_.tokens[open_.back()].kind == Kind::object;
      char c = peek();
      if (c == ',') {
        ++at_;
        next = object ? Next::name : Next::value;
      } else if (c == (object ? '}' : ']')) {
        close();
      } else {
        return JsonFault::malformed;
      }
    }
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  // A new scalar or container token starting here; a scalar's end is set by its scan.
  JsonToken& token(Kind kind) {
    JsonToken& t = tape_.tokens.emplace_back();
    t.kind = kind;
    t.begin = at_;
    t.next = tape_.tokens.size();
    return t;
  }

  void close() {
    ++at_;
    JsonToken& container = tape_.tokens[open_.back()];
    container.end = at_;
    container.next = tape_.tokens.size();
    open_.pop_back();
  }

  bool literal(std::string_view word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    token(Kind::literal).end = at_ + word.size();
    at_ += word.size();
    return true;
  }

  // A string from its opening quote; keys are string tokens too.
  bool string() {
    JsonToken& t = token(Kind::string);
    ++at_;
    for (;;) {
      char stop = json_bytes::skip_plain_bytes(text_, at_);
      if (stop == 0) return false;
      if (stop == '"') {
        t.end = ++at_;
        return true;
      }
      t.plain = false;
      char kind = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
      if (kind != 'u') {
        if (!std::strchr("\"\\/bfnrt", kind) || kind == '\0') return false;
        at_ += 2;
        continue;
      }
      long unit = escaped_unit(text_, at_);
      if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        long low = escaped_unit(text_, at_ + 6);
        if (low < 0xDC00 || low > 0xDFFF) return false;
        at_ += 6;
      }
      at_ += 6;
    }
  }

  bool digits() {
    if (!(peek() >= '0' && peek() <= '9')) return false;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return true;
  }

  bool number() {
    JsonToken& t = token(Kind::number);
    bool integral = true;
    if (peek() == '-') ++at_;
    if (peek() == '0') ++at_;
    else if (!(peek() >= '1' && peek() <= '9') || !digits()) return false;
    if (peek() == '.') {
      integral = false;
      ++at_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!digits()) return false;
    }
    t.end = at_;
    const char* first = text_.data() + t.begin;
    const char* last = text_.data() + at_;
    if (integral) {
      // The reader keeps integers within 64 bits as integers, and "-0" as 0.
      std::errc error;
      if (*first == '-') {
        std::int64_t value;
        error = std::from_chars(first, last, value).ec;
        t.plain = error == std::errc() && value != 0;
      } else {
        std::uint64_t value;
        error = std::from_chars(first, last, value).ec;
        t.plain = error == std::errc();
      }
      if (t.plain) return true;
    }
    t.plain = false;
    // A double, as the library reads it: refused when it is too large for one.
    return !nlohmann::json::parse(first, last, nullptr, false).is_discarded();
  }

  JsonTape& tape_;
  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<std::size_t> open_;  // the tokens of the open containers
};

void append_escaped(std::string& out, std::string_view decoded) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    auto c = static_cast<unsigned char>(decoded[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(decoded.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
      }
    }
  }
  out.append(decoded.data() + run, decoded.size() - run);
}

void append_scalar(const JsonTape& tape, std::size_t index, std::string& out) {
  const JsonToken& t = tape[index];
  if (t.plain) return void(out.append(tape.bytes(index)));
  if (t.kind == Kind::string) {
    out.push_back('"');
    append_escaped(out, tape.string(index));
    out.push_back('"');
    return;
  }
  auto value = nlohmann::json::parse(tape.bytes(index), nullptr, false);
  out += write_json(value);
}

struct Member {
  std::string_view name;
  std::size_t token;
  std::uint64_t head;  // the name's first eight bytes, zero-padded, as one big-endian number
};

Member make_member(std::string_view name, std::size_t token) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  return {name, token, head};
}

// Byte order of the names; the heads decide most pairs without a call to memcmp, and where
// they are equal the whole names decide.
bool name_before(const Member& a, const Member& b) { return a.head != b.head ? a.head < b.head : a.name < b.name; }

// Appends the name tokens of an object's members to `order` in the order the writer puts
// them: ascending byte order of the names, the last of a repeated name only. `members` is
// scratch space kept from object to object.
void append_written_order(const JsonTape& tape, std::size_t object, std::vector<Member>& members,
                          std::vector<std::size_t>& order) {
  const JsonToken& o = tape[object];
  std::vector<std::string> decoded;  // names with escapes (rare); reserved, so views into them hold
  members.clear();
  for (std::size_t name = object + 1; name < o.next; name = tape[name + 1].next) {
    if (tape[name].plain) {
      members.push_back(make_member(tape.text.substr(tape[name].begin + 1, tape[name].end - tape[name].begin - 2), name));
    } else {
      if (decoded.empty()) decoded.reserve(o.count);
      decoded.push_back(tape.string(name));
      members.push_back(make_member(decoded.back(), name));
    }
  }
  // Stable, so that of a repeated name the last stays last; most objects are records of a
  // dozen members, which an insertion sort puts in order without allocating.
  if (members.size() <= 32) {
    for (std::size_t i = 1; i < members.size(); ++i)
      for (std::size_t k = i; k > 0 && name_before(members[k], members[k - 1]); --k) std::swap(members[k], members[k - 1]);
  } else {
    std::stable_sort(members.begin(), members.end(), name_before);
  }
  for (std::size_t i = 0; i < members.size(); ++i)
    if (i + 1 == members.size() || members[i + 1].name != members[i].name) order.push_back(members[i].token);
}

}  // namespace

JsonTape read_json_tape(std::string_view text) {
  JsonTape tape;
  tape.text = text;
  // A workspace has a value every ten bytes or so; a text of long strings far fewer. The
  // guess is capped so that a huge text of a few values reserves little.
  tape.tokens.reserve(std::min<std::size_t>(text.size() / 10 + 1, std::size_t{1} << 20));
  tape.fault = TapeReader(tape).run();
  if (!tape.ok()) std::vector<JsonToken>().swap(tape.tokens);
  return tape;
}

std::size_t JsonTape::member(std::size_t object, std::string_view name) const {
  std::size_t found = kNoToken;
  for (std::size_t at = object + 1; at < tokens[object].next; at = tokens[at + 1].next) {
    const JsonToken& t = tokens[at];
    bool same = t.plain ? text.substr(t.begin + 1, t.end - t.begin - 2) == name : string(at) == name;
    if (same) found = at + 1;
  }
  return found;
}

std::string JsonTape::string(std::size_t index) const {
  std::string_view inner = text.substr(tokens[index].begin + 1, tokens[index].end - tokens[index].begin - 2);
  std::string out;
  out.reserve(inner.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < inner.size();) {
    if (inner[i] != '\\') {
      ++i;
      continue;
    }
    out.append(inner.data() + run, i - run);
    char kind = inner[i + 1];
    if (kind == 'u') {
      auto unit = static_cast<std::uint32_t>(escaped_unit(inner, i));
      i += 6;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        auto low = static_cast<std::uint32_t>(escaped_unit(inner, i));
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      utf8_append(out, unit);
    } else {
      static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
      out.push_back(kTo[kFrom.find(kind)]);
      i += 2;
    }
    run = i;
  }
  out.append(inner.data() + run, inner.size() - run);
  return out;
}

void append_written(const JsonTape& tape, std::size_t index, std::string& out) {
  // One entry per open container: where its tokens still to write (for an object, its
  // members' names in the writer's order) lie in `items`, which all of them share.
  struct Open {
    bool object;
    std::size_t first, done;
  };
  std::vector<Open> open;
  std::vector<std::size_t> items;
  std::vector<Member> members;
  auto start = [&](std::size_t at) {
    const JsonToken& t = tape[at];
    if (t.kind != Kind::object && t.kind != Kind::array) return append_scalar(tape, at, out);
    bool object = t.kind == Kind::object;
    out.push_back(object ? '{' : '[');
    open.push_back({object, items.size(), items.size()});
    if (object) {
      append_written_order(tape, at, members, items);
    } else {
      for (std::size_t item = at + 1; item < t.next; item = tape[item].next) items.push_back(item);
    }
  };
  start(index);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.done == items.size()) {
      out.push_back(top.object ? '}' : ']');
      items.resize(top.first);
      open.pop_back();
      continue;
    }
    if (top.done > top.first) out.push_back(',');
    std::size_t at = items[top.done++];
    if (top.object) {
      append_scalar(tape, at, out);
      out.push_back(':');
      ++at;
    }
    start(at);  // may grow `open`; `top` is not used after this
  }
}

}  // namespace mirabont
