#include "update/manifest.h"

#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "codecs/strict_json.h"

namespace mirabont::update {
namespace {

// Neither record nests deeper than a release's artifacts object and its artifacts: a
// tighter limit than the one for every other JSON text.
constexpr std::size_t kMaxDepth = 3;
static_assert(kMaxDepth <= kMaxJsonDepth);
constexpr std::size_t kMaxBytes = 65536;

// What the event reader keeps: strings, unsigned integers, and containers whose members
// stay in input order with repeated keys kept, so the record readers can judge them.
struct Node {
  enum class Type { text, number, object, array } type = Type::text;
  std::string text;
  std::uint64_t number = 0;
  std::vector<std::string> keys;  // objects only, one per child
  std::vector<Node> children;
};

// Builds a Node tree from the JSON library's events. Values that no record field can take
// (null, booleans, signed or fractional numbers) end the read at once, as does nesting past
// the records' own depth, so hostile input costs little.
class TreeReader {
 public:
  using json = nlohmann::json;

  bool null() { return false; }
  bool boolean(bool) { return false; }
  bool number_integer(json::number_integer_t) { return false; }  // only ever a negative number here
  bool number_unsigned(json::number_unsigned_t value) {
    Node node{Node::Type::number};
    node.number = value;
    return add(std::move(node));
  }
  bool number_float(json::number_float_t, const std::string&) { return false; }
  bool string(std::string& value) {
    Node node{Node::Type::text};
    node.text = std::move(value);
    return add(std::move(node));
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Node::Type::object); }
  bool key(std::string& value) {
    pending_key_ = std::move(value);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Node::Type::array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Node root;

 private:
  bool add(Node&& node) {
    if (open_.empty()) {
      root = std::move(node);
      return true;
    }
    Node& parent = *open_.back();
    if (parent.type == Node::Type::object) parent.keys.push_back(std::move(pending_key_));
    parent.children.push_back(std::move(node));
    return true;
  }
  bool open(Node::Type type) {
    if (open_.size() == kMaxDepth) return false;
    add(Node{type});
    // Only the innermost open container grows, so pointers to the open ones stay valid.
    open_.push_back(open_.empty() ? &root : &open_.back()->children.back());
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Node*> open_;
  std::string pending_key_;
};

std::optional<Node> read_tree(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return std::nullopt;
  // The JSON library would skip a byte order mark; it is neither a value nor whitespace.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  TreeReader reader;
  // Strict: after the one value only whitespace may follow.
  if (!nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::json::input_format_t::json, true))
    return std::nullopt;
  return std::move(reader.root);
}

// The values of a record in table order: from an object with exactly these keys, each once,
// or from an array of exactly as many values.
template <std::size_t N>
std::optional<std::array<const Node*, N>> record_fields(const Node& node, const std::array<std::string_view, N>& names) {
  std::array<const Node*, N> fields{};
  if (node.type == Node::Type::array) {
    if (node.children.size() != N) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) fields[i] = &node.children[i];
    return fields;
  }
  if (node.type != Node::Type::object) return std::nullopt;
  for (std::size_t m = 0; m < node.keys.size(); ++m) {
    std::size_t i = 0;
    while (i < N && names[i] != node.keys[m]) ++i;
    if (i == N || fields[i]) return std::nullopt;  // unknown or repeated
    fields[i] = &node.children[m];
  }
  for (const Node* field : fields)
    if (!field) return std::nullopt;  // missing
  return fields;
}

const std::string* text_of(const Node* node) { return node->type == Node::Type::text ? &node->text : nullptr; }

std::optional<std::uint64_t> number_of(const Node* node, std::uint64_t max) {
  if (node->type != Node::Type::number || node->number > max) return std::nullopt;
  return node->number;
}

std::optional<Artifact> artifact_of(const Node& node) {
  auto fields = record_fields<2>(node, {"size", "sha256"});
  if (!fields) return std::nullopt;
  auto size = number_of((*fields)[0], UINT64_MAX);
  auto sha256 = text_of((*fields)[1]);
  if (!size || !sha256) return std::nullopt;
  return Artifact{*size, *sha256};
}

}  // namespace

std::optional<Envelope> read_envelope(std::string_view bytes) {
  auto tree = read_tree(bytes);
  if (!tree) return std::nullopt;
  auto fields = record_fields<2>(*tree, {"payload", "signature"});
  if (!fields) return std::nullopt;
  auto payload = text_of((*fields)[0]);
  auto signature = text_of((*fields)[1]);
  if (!payload || !signature) return std::nullopt;
  return Envelope{*payload, *signature};
}

std::optional<Release> read_release(std::string_view bytes) {
  auto tree = read_tree(bytes);
  if (!tree) return std::nullopt;
  auto fields = record_fields<4>(*tree, {"schema", "version", "versionCode", "artifacts"});
  if (!fields) return std::nullopt;
  auto schema = number_of((*fields)[0], 255);
  auto version = text_of((*fields)[1]);
  auto version_code = number_of((*fields)[2], UINT64_MAX);
  const Node& artifacts = *(*fields)[3];
  if (!schema || !version || !version_code || artifacts.type != Node::Type::object) return std::nullopt;

  Release release{static_cast<std::uint8_t>(*schema), *version, *version_code, {}};
  for (std::size_t m = 0; m < artifacts.keys.size(); ++m) {
    auto artifact = artifact_of(artifacts.children[m]);
    if (!artifact) return std::nullopt;
    release.artifacts.insert_or_assign(artifacts.keys[m], std::move(*artifact));  // a later name replaces
  }
  return release;
}

}  // namespace mirabont::update
