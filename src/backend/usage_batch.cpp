/*
 * Turns the page's JSON into a typed usage batch or a text saying why it was refused. `members_of`
 * first checks the outer shape of a record, in object or array form, and yields its values by
 * table position; the callers then check each value's type. The first problem found ends the
 * reading, so one bad event refuses the whole batch.
 */
#include "backend/usage_batch.h"

#include <array>
#include <string_view>

namespace mirabont {
namespace {

using nlohmann::json;

// A type of its own, so that a refusal stays distinct from a successful value in the variants
// here.
struct Refusal {
  std::string text;
};

// `members` and `required` run in parallel, and a member's index is also its place in the array
// form. The readers below use these indexes directly, so reordering a table means changing them
// too.
template <std::size_t N>
struct Shape {
  std::string_view record;  // "struct UsageEvent"
  std::array<std::string_view, N> members;
  std::array<bool, N> required;
};

constexpr Shape<4> kEvent{"struct UsageEvent", {"seq", "event", "target", "reason"}, {true, true, false, false}};
constexpr Shape<2> kBatch{"struct UsageBatch", {"session", "events"}, {true, true}};

// The members' values in table order (null where missing), from either form; a refusal
// for an unknown member, a missing required one or a wrong shape.
template <std::size_t N>
std::variant<std::array<const json*, N>, Refusal> members_of(const json& value, const Shape<N>& shape) {
  // The pointers refer into `value`, which must outlive the result.
  std::array<const json*, N> found{};
  const std::string record(shape.record);
  if (value.is_array()) {
    if (value.size() != N)
      return Refusal{"invalid length " + std::to_string(value.size()) + ", expected " + record + " with " +
                     std::to_string(N) + " elements"};
    for (std::size_t i = 0; i < N; ++i) found[i] = &value[i];
  } else if (value.is_object()) {
    // Unknown members are looked for before missing ones, so {"foo":1} is refused for `foo` and
    // not for the absent `seq`.
    for (const auto& [key, member] : value.items()) {
      std::size_t i = 0;
      while (i < N && shape.members[i] != key) ++i;
      if (i == N) return Refusal{"unknown member `" + key + "` in " + record};
      found[i] = &member;
    }
  } else {
    return Refusal{std::string("invalid type: ") + value.type_name() + ", expected " + record};
  }
  // Only absence counts here. An explicit null has been found, so a null `seq` passes this loop
  // and is refused later by its type.
  for (std::size_t i = 0; i < N; ++i)
    if (shape.required[i] && !found[i])
      return Refusal{"missing member `" + std::string(shape.members[i]) + "` in " + record};
  return found;
}

Refusal wrong_type(std::string_view member, std::string_view record, std::string_view expected) {
  return Refusal{"invalid type for `" + std::string(member) + "` in " + std::string(record) + ": expected " +
                 std::string(expected)};
}

std::variant<UsageEvent, Refusal> read_event(const json& value) {
  auto members = members_of(value, kEvent);
  if (auto* refusal = std::get_if<Refusal>(&members)) return *refusal;
  auto& m = std::get<0>(members);
  UsageEvent event;
  // Only numbers written as integers count; the reader keeps 1.5 and 1e0 as floating point.
  const json& seq = *m[0];
  // The library stores integers as signed or unsigned, and each is compared in its own type. Read
  // as signed, 18446744073709551615 would turn into -1.
  bool in_range = seq.is_number_unsigned() ? seq.get<std::uint64_t>() <= 65535
                                           : seq.is_number_integer() && seq.get<std::int64_t>() >= 0 &&
                                                 seq.get<std::int64_t>() <= 65535;
  if (!in_range)
    return Refusal{"invalid value for `seq` in struct UsageEvent: expected an integer from 0 to 65535"};
  // The range check above makes this narrowing lossless: 65535 still fits, and 65536 has already
  // been refused.
  event.seq = static_cast<std::uint16_t>(seq.get<std::int64_t>());
  if (!m[1]->is_string()) return wrong_type("event", kEvent.record, "a string");
  event.event = m[1]->get<std::string>();
  // Indexes 2 and 3 are the optional `target` and `reason`; a missing or null one leaves the field
  // empty.
  for (std::size_t i : {2u, 3u}) {
    if (!m[i] || m[i]->is_null()) continue;
    if (!m[i]->is_string()) return wrong_type(kEvent.members[i], kEvent.record, "a string or null");
    (i == 2 ? event.target : event.reason) = m[i]->get<std::string>();
  }
  return event;
}

}  // namespace

std::variant<UsageBatch, std::string> read_usage_batch(const json& value) {
  auto members = members_of(value, kBatch);
  if (auto* refusal = std::get_if<Refusal>(&members)) return refusal->text;
  auto& m = std::get<0>(members);
  UsageBatch batch;
  // Both members are required, so neither pointer can be null here.
  if (!m[0]->is_string()) return wrong_type("session", kBatch.record, "a string").text;
  batch.session = m[0]->get<std::string>();
  if (!m[1]->is_array()) return wrong_type("events", kBatch.record, "an array of struct UsageEvent").text;
  // An empty array is accepted and gives a batch without events; otherwise the events keep the
  // order of the array.
  for (const auto& item : *m[1]) {
    auto event = read_event(item);
    if (auto* refusal = std::get_if<Refusal>(&event)) return refusal->text;
    batch.events.push_back(std::move(std::get<UsageEvent>(event)));
  }
  return batch;
}

}  // namespace mirabont
