#include "store/calendar_store.h"

#include <limits>
#include <memory>

#include "codecs/strict_json.h"

namespace mirabont::store {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  return Statement(raw);
}

// The text outlives the statement that it is bound to, so SQLite need not copy it.
bool bind_text(sqlite3_stmt* s, int index, const std::string& text) {
  return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

// Only when SQLite has not already ended the transaction itself; a failing rollback changes
// nothing about the answer.
void roll_back(sqlite3* db) {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

std::variant<std::int64_t, std::string> read_calendar(sqlite3* db, const std::string& owner, std::string& text) {
  Statement select = prepare(db, "SELECT version,payload FROM calendars WHERE owner=?");
  if (!select || !bind_text(select.get(), 1, owner)) return std::string("read_failed");
  int step = sqlite3_step(select.get());
  if (step == SQLITE_DONE) {
    text += "null";
    return std::int64_t{0};
  }
  if (step != SQLITE_ROW) return std::string("read_failed");
  if (sqlite3_column_type(select.get(), 0) != SQLITE_INTEGER) return std::string("read_failed");
  int payload_type = sqlite3_column_type(select.get(), 1);
  if (payload_type != SQLITE_TEXT && payload_type != SQLITE_BLOB) return std::string("read_failed");
  std::int64_t version = sqlite3_column_int64(select.get(), 0);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
  int length = sqlite3_column_bytes(select.get(), 1);
  if (!bytes && length != 0) return std::string("read_failed");
  std::string_view stored(bytes ? bytes : "", static_cast<std::size_t>(length));
  // The JSON library's reader ends a text at a zero byte and would take the part before it
  // for the whole; no JSON text holds one.
  if (stored.find('\0') != std::string_view::npos) return std::string("invalid_storage");
  auto check = check_json_text(stored);
  if (check.fault != JsonFault::none) return std::string("invalid_storage");
  if (check.written_form) {
    text.append(stored);
  } else {
    auto read = read_json(stored);
    if (!read.ok()) return std::string("invalid_storage");
    text += payload_text(read.value);
  }
  return version;
}

std::string payload_text(const Json& data) { return write_json(data); }

std::string payload_text(const JsonTapeValue& data) {
  std::string text;
  text.reserve(data.bytes().size());
  append_written(*data.tape, data.index, text);
  return text;
}

bool has_workspace_shape(const JsonTapeValue& data) {
  using Kind = JsonToken::Kind;
  const JsonTape& tape = *data.tape;
  if (tape[data.index].kind != Kind::object) return false;
  auto plans = tape.member(data.index, "plans");
  auto notes = tape.member(data.index, "notes");
  auto cursor = tape.member(data.index, "cursor");
  if (plans == kNoToken || tape[plans].kind != Kind::object) return false;
  if (notes == kNoToken || tape[notes].kind != Kind::array) return false;
  if (cursor == kNoToken || tape[cursor].kind != Kind::number) return false;
  // An integer the reader keeps as one (within 64 bits, "-0" read as 0), and not negative;
  // fractions, exponents and larger numbers are read as doubles.
  std::string_view number = tape.bytes(cursor);
  if (number.find_first_of(".eE") != std::string_view::npos) return false;
  return number == "-0" || (number[0] != '-' && tape[cursor].plain);
}

std::variant<std::int64_t, std::string> write_calendar(sqlite3* db, const std::string& owner, std::int64_t version,
                                                       const JsonTapeValue& data) {
  if (!has_workspace_shape(data)) return std::string("invalid_snapshot");
  std::string payload = payload_text(data);
  // No row can be raised past the largest integer, so such a version never matches.
  if (version == std::numeric_limits<std::int64_t>::max()) return std::string("stale_window");
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    roll_back(db);
    return std::string("busy");
  }
  Statement write = version != 0
                        ? prepare(db, "UPDATE calendars SET version=version+1,payload=? WHERE owner=? AND version=?")
                        : prepare(db, "INSERT OR IGNORE INTO calendars VALUES(?,1,?)");
  bool bound = false;
  if (write) {
    if (version != 0)
      bound = bind_text(write.get(), 1, payload) && bind_text(write.get(), 2, owner) &&
              sqlite3_bind_int64(write.get(), 3, version) == SQLITE_OK;
    else
      bound = bind_text(write.get(), 1, owner) && bind_text(write.get(), 2, payload);
  }
  if (!bound || sqlite3_step(write.get()) != SQLITE_DONE) {
    write.reset();
    roll_back(db);
    return std::string("write_failed");
  }
  write.reset();
  if (sqlite3_changes(db) != 1) {
    roll_back(db);
    return std::string("stale_window");
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    roll_back(db);
    return std::string("write_failed");
  }
  return version + 1;
}

}  // namespace mirabont::store
