// The writer's form, byte by byte (nlohmann::json's dump with no indent and no ASCII escaping):
// no whitespace; object members in ascending byte order of their names, each once; strings
// copied as they are except for the quote, the backslash and the control characters, which
// are written \" \\ \b \f \n \r \t or \u00xx in lowercase; integers as decimal digits within
// 64 bits; other numbers as the library's shortest form of the double. The scan keeps its open
// containers in a list of its own and never recurses.
#include "codecs/written_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codecs/json_bytes.h"
#include "codecs/strict_json.h"

namespace mirabont {
namespace {

int lower_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool run() {
    enum class Next { value, name, after };
    Next next = Next::value;
    for (;;) {
      if (next == Next::name) {
        if (!name()) return false;
        next = Next::value;
        continue;
      }
      if (next == Next::value) {
        if (at_ >= text_.size()) return false;
        char c = text_[at_];
        if (c == '{' || c == '[') {
          if (open_.size() == kMaxJsonDepth) return false;
          bool object = c == '{';
          open_.push_back(Open{object});
          ++at_;
          if (peek() == (object ? '}' : ']')) {
            ++at_;
            open_.pop_back();
            next = Next::after;
          } else {
            next = object ? Next::name : Next::value;
          }
          continue;
        }
        bool scanned = c == '"'   ? string(nullptr)
                       : c == 't' ? literal("true")
                       : c == 'f' ? literal("false")
                       : c == 'n' ? literal("null")
                                  : number();
        if (!scanned) return false;
        next = Next::after;
        continue;
      }
      // After a value: the end, a comma and the next one, or the close of its container.
      if (open_.empty()) return at_ == text_.size();
      char c = peek();
      if (c == ',') {
        ++at_;
        next = open_.back().object ? Next::name : Next::value;
      } else if (c == (open_.back().object ? '}' : ']')) {
        ++at_;
        open_.pop_back();
      } else {
        return false;
      }
    }
  }

 private:
  // The list moves when it grows, so the previous name is a view into the text or a copy of
  // its own, never a view into an entry.
  struct Open {
    bool object;
    bool named = false;
    bool last_decoded = false;
    std::string_view last_in_text;
    std::string decoded;
    std::string_view last() const { return last_decoded ? std::string_view(decoded) : last_in_text; }
  };

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  bool literal(std::string_view word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }

  // A member's name, its colon, and the order among its object's names.
  bool name() {
    std::size_t start = at_;
    std::string decoded;
    bool escaped = false;
    if (peek() != '"' || !string(&decoded, &escaped)) return false;
    std::string_view current = escaped ? std::string_view(decoded) : text_.substr(start + 1, at_ - start - 2);
    Open& object = open_.back();
    if (object.named && !(object.last() < current)) return false;
    object.named = true;
    object.last_decoded = escaped;
    if (escaped) object.decoded = std::move(decoded);
    else object.last_in_text = current;
    if (peek() != ':') return false;
    ++at_;
    return true;
  }

  // A string from its opening quote. With `decoded`, its value is kept when it has escapes.
  bool string(std::string* decoded, bool* escaped = nullptr) {
    std::size_t run = ++at_;  // the start of the plain bytes not yet kept
    auto keep = [&](std::size_t end) {
      if (decoded) decoded->append(text_.data() + run, end - run);
    };
    for (;;) {
      char stop = json_bytes::skip_plain_bytes(text_, at_);
      if (stop == 0) return false;
      if (stop == '"') {
        if (escaped && *escaped) keep(at_);
        ++at_;
        return true;
      }
      keep(at_);
      if (escaped) *escaped = true;
      char unescaped = 0;
      switch (at_ + 1 < text_.size() ? text_[at_ + 1] : '\0') {
        case '"': unescaped = '"'; break;
        case '\\': unescaped = '\\'; break;
        case 'b': unescaped = '\b'; break;
        case 'f': unescaped = '\f'; break;
        case 'n': unescaped = '\n'; break;
        case 'r': unescaped = '\r'; break;
        case 't': unescaped = '\t'; break;
        case 'u': {
          // Only the control characters that have no short escape are written this way.
          if (at_ + 6 > text_.size() || text_.compare(at_ + 2, 2, "00") != 0) return false;
          int high = lower_hex(text_[at_ + 4]), low = lower_hex(text_[at_ + 5]);
          if (high < 0 || high > 1 || low < 0) return false;
          unescaped = static_cast<char>(high * 16 + low);
          if (unescaped == '\b' || unescaped == '\f' || unescaped == '\n' || unescaped == '\r' || unescaped == '\t')
            return false;
          at_ += 4;
          break;
        }
        default:
          return false;
      }
      if (decoded) decoded->push_back(unescaped);
      at_ += 2;
      run = at_;
    }
  }

  bool number() {
    std::size_t start = at_;
    bool integral = true;
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++at_;
    } else {
      return false;
    }
    if (peek() == '.') {
      integral = false;
      ++at_;
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integral) {
      // The reader keeps integers within 64 bits as integers, and "-0" as 0.
      if (*first == '-') {
        std::int64_t value;
        auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last && value != 0;
      }
      std::uint64_t value;
      auto [end, error] = std::from_chars(first, last, value);
      return error == std::errc() && end == last;
    }
    double value;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)) return false;
    return nlohmann::json(value).dump() == std::string_view(first, static_cast<std::size_t>(last - first));
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<Open> open_;
};

}  // namespace

bool is_written_form(std::string_view text) { return Scanner(text).run(); }

}  // namespace mirabont
