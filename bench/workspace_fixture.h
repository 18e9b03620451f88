#pragma once
// Workspaces for the benchmarks: the page's document with a given number of records, made
// of events, tasks and notes shaped like the ones the page writes (ids, titles, times,
// reminders, subtasks), half of them confirmed by the service (with a `base` copy) and half
// still pending. A fixed seed keeps every run the same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <functional>
#include <vector>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabont::bench {

using Json = nlohmann::json;

inline std::string fake_uuid(std::mt19937_64& rng) {
  std::uint64_t hi = rng(), lo = rng();
  unsigned char b[16];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(hi >> (8 * i));
  for (int i = 0; i < 8; ++i) b[8 + i] = static_cast<unsigned char>(lo >> (8 * i));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

inline Json make_record(std::mt19937_64& rng, std::size_t index) {
  static const char* const kGroups[] = {"work", "personal", "health", "study"};
  static const char* const kRecurrence[] = {"none", "none", "none", "daily", "weekly", "monthly", "yearly"};
  static const char* const kWords[] = {"Review", "quarterly", "report", "call", "dentist", "groceries", "plan",
                                       "trip", "team", "sync", "write", "notes", "gym", "read", "chapter"};
  auto words = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + kWords[rng() % std::size(kWords)];
    return s;
  };
  const std::int64_t base_time = 1767225600000;  // 2026-01-01T00:00:00Z
  std::int64_t created = base_time - static_cast<std::int64_t>(rng() % (400ull * 86400000));
  if (index % 10 == 9) {
    Json note = Json::object();
    note["kind"] = "note";
    note["title"] = words(3);
    note["body"] = words(40);
    note["createdAt"] = created;
    note["manualOrder"] = nullptr;
    return note;
  }
  bool task = index % 2 == 1;
  Json item = Json::object();
  item["kind"] = task ? "todo" : "event";
  item["title"] = words(2 + static_cast<int>(rng() % 4));
  bool all_day = rng() % 5 == 0;
  std::int64_t at = base_time + static_cast<std::int64_t>(rng() % (365ull * 86400000)) / 60000 * 60000;
  if (all_day) {
    std::int64_t midnight = at / 86400000 * 86400000;
    std::time_t seconds = static_cast<std::time_t>(midnight / 1000);
    char day[11];
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    item["at"] = midnight;
    item["hasTime"] = false;
    item["day"] = day;
  } else {
    item["at"] = at;
    item["hasTime"] = true;
    item["day"] = nullptr;
  }
  item["done"] = rng() % 3 == 0;
  item["group"] = kGroups[rng() % std::size(kGroups)];
  item["recurrence"] = kRecurrence[rng() % std::size(kRecurrence)];
  item["createdAt"] = created;
  item["reminders"] = rng() % 2 ? Json(nullptr) : Json::array({10, 60});
  Json subtasks = Json::array();
  if (task)
    for (int i = 0, n = static_cast<int>(rng() % 3); i < n; ++i)
      subtasks.push_back({{"id", fake_uuid(rng)}, {"title", words(2)}, {"is_done", rng() % 2 == 0}});
  item["subtasks"] = subtasks;
  item["manualOrder"] = task ? Json(static_cast<std::int64_t>(index)) : Json(nullptr);
  item["calendarOrder"] = nullptr;
  item["listId"] = task ? Json(static_cast<std::int64_t>(rng() % 5)) : Json(nullptr);
  return item;
}

// A workspace with `records` entries in `plans` (plus the settings record).
inline Json make_workspace(std::size_t records) {
  std::mt19937_64 rng(20260101);
  Json plans = Json::object();
  for (std::size_t i = 0; i < records; ++i) {
    Json value = make_record(rng, i);
    Json entry = Json::object();
    if (i % 2 == 0) {
      entry["rev"] = static_cast<std::int64_t>(1 + rng() % 100000);
      entry["base"] = value;
    } else {
      entry["rev"] = 0;
      entry["base"] = nullptr;
      entry["pending"] = fake_uuid(rng);
    }
    entry["value"] = std::move(value);
    plans[fake_uuid(rng)] = std::move(entry);
  }
  plans["00000000-0000-4000-8000-000000000001"] = {
      {"rev", 7},
      {"base", nullptr},
      {"value", {{"kind", "settings"}, {"uiLanguage", ""}, {"timeZone", "Europe/Berlin"}}},
      {"pending", fake_uuid(rng)}};
  Json ws = Json::object();
  ws["plans"] = std::move(plans);
  ws["cursor"] = 123456;
  ws["enabled"] = true;
  ws["notes"] = Json::array();
  ws["flight"] = Json::array();
  ws["schema"] = 2;
  ws["lastSync"] = 1767225600000;
  return ws;
}

// A workspace of `records` records with `count` attachments staged in `assets`, each the
// base64 text of `bytes` bytes, as the page keeps files that are not uploaded yet.
inline Json make_workspace_with_attachments(std::size_t records, std::size_t count, std::size_t bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937_64 rng(20261231);
  Json ws = make_workspace(records);
  Json assets = Json::object();
  for (std::size_t i = 0; i < count; ++i) {
    std::string data((bytes + 2) / 3 * 4, '=');
    std::size_t chars = (bytes * 4 + 2) / 3;  // the rest is padding
    for (std::size_t k = 0; k < chars; ++k) data[k] = kAlphabet[rng() & 63];
    std::string id = fake_uuid(rng);
    assets[id] = {{"id", id}, {"name", "scan-" + std::to_string(i + 1) + ".pdf"}, {"image", false}, {"data", std::move(data)}};
  }
  ws["assets"] = std::move(assets);
  return ws;
}

// The workspace the page's view benches use (app/web/bench/workspaces.ts), built the same way:
// `count` clean events and tasks spread over the year from `start` (ms), a tenth of them
// repeating daily or weekly, a tenth undated and a tenth all-day, the reference zone UTC.
inline Json make_view_workspace(std::size_t count, std::int64_t start) {
  static const char* const kGroups[] = {"work", "personal", "health", "study"};
  static const char* const kRecurrence[] = {"none", "none", "none", "none", "daily",
                                            "none", "none", "none", "none", "weekly"};
  constexpr std::int64_t kDay = 86'400'000;
  std::mt19937_64 rng(20261231);
  std::vector<std::string> ids(count);
  for (auto& id : ids) id = fake_uuid(rng);
  std::sort(ids.begin(), ids.end());
  Json plans = Json::object();
  for (std::size_t n = 0; n < count; ++n) {
    bool task = n % 2 == 1;
    auto i = static_cast<std::int64_t>(n);
    Json item = {{"kind", task ? "todo" : "event"}, {"title", "Item " + std::to_string(n)}, {"done", n % 5 == 0},
                 {"group", kGroups[n % 4]}, {"recurrence", kRecurrence[n % 10]}, {"createdAt", start},
                 {"reminders", n % 3 == 0 ? Json::array({10, 60}) : Json(nullptr)},
                 {"manualOrder", task ? Json(i) : Json(nullptr)}, {"calendarOrder", nullptr}, {"listId", nullptr},
                 {"subtasks", task ? Json::array({{{"id", fake_uuid(rng)}, {"title", "step"}, {"is_done", false}}})
                                   : Json::array()}};
    std::int64_t at = start + (i * 7919 % 365) * kDay + (i % 24) * 1'800'000;
    if (n % 10 == 7) {
      item.update({{"at", nullptr}, {"hasTime", false}, {"day", nullptr}});
    } else if (n % 10 == 8) {
      std::int64_t midnight = at / kDay * kDay;
      auto seconds = static_cast<std::time_t>(midnight / 1000);
      std::tm tm{};
      gmtime_r(&seconds, &tm);
      char day[11];
      std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
      item.update({{"at", midnight}, {"hasTime", false}, {"day", day}});
    } else {
      item.update({{"at", at}, {"hasTime", true}, {"day", nullptr}});
    }
    plans[ids[n]] = {{"rev", i + 1}, {"base", item}, {"value", item}};
  }
  plans["00000000-0000-4000-8000-000000000001"] = {
      {"rev", 1}, {"base", nullptr}, {"value", {{"kind", "settings"}, {"timeZone", "UTC"}}}};
  return {{"plans", std::move(plans)}, {"cursor", 0}, {"enabled", false}, {"notes", Json::array()},
          {"flight", Json::array()}, {"schema", 2}};
}

// The smallest workspace of this kind whose stored text is at least `bytes` long.
inline Json make_workspace_of_bytes(std::size_t bytes) {
  std::size_t per_thousand = make_workspace(1000).dump().size();
  std::size_t records = bytes * 1000 / per_thousand + 1;
  Json ws = make_workspace(records);
  while (ws.dump().size() < bytes) ws = make_workspace(records += records / 50 + 1);
  return ws;
}

// The workspace's text as the page sends it: compact, but object members in the page's own
// order (records in record order, new entries last) rather than the stored byte order. A
// fixed scramble of each object's members stands in for that order, so a `save` has to put
// every object in order, as it has for the page's text.
inline void append_page_text(const Json& value, std::string& out) {
  if (value.is_array()) {
    out.push_back('[');
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out.push_back(',');
      append_page_text(value[i], out);
    }
    out.push_back(']');
    return;
  }
  if (!value.is_object()) return void(out += value.dump());
  std::vector<std::pair<std::size_t, std::string>> names;
  for (auto it = value.begin(); it != value.end(); ++it) names.emplace_back(std::hash<std::string>{}(it.key()), it.key());
  std::sort(names.begin(), names.end());
  out.push_back('{');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out.push_back(',');
    out += Json(names[i].second).dump();
    out.push_back(':');
    append_page_text(value.at(names[i].second), out);
  }
  out.push_back('}');
}

inline std::string page_text(const Json& value) {
  std::string out;
  append_page_text(value, out);
  return out;
}

}  // namespace mirabont::bench
