// The manifest's strict readers, base64url, and the signature and image checks, each with a
// fresh signing key.
#include <gtest/gtest.h>

#include "update/base64url.h"
#include "update/manifest.h"
#include "update/verify.h"
#include "update_test_support.h"

namespace mirabont::update {
namespace {

using testing::base64url;
using testing::envelope;
using testing::release_payload;
using testing::sha256_hex;
using testing::SigningKey;

// The text "image" has 5 bytes, which is why the payloads below give a size of 5.
const std::string kDigest = sha256_hex("image");

TEST(Base64url, DecodesOnlyTheOneCanonicalForm) {
  // "-_8" shows the URL alphabet at work: the values 62, 63 and 60 give the bits 111110 111111
  // 111100, which are the bytes fb and ff and two unused zero bits.
  const std::pair<const char*, std::string> good[] = {
      {"", ""}, {"Zg", "f"}, {"Zm8", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg", "foob"}, {"-_8", "\xfb\xff"}, {"AAAA", std::string(3, '\0')},
  };
  for (const auto& [text, bytes] : good) {
    auto decoded = decode_base64url(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, bytes) << text;
  }
  // Unused low bits must be zero, or several texts would decode to the same bytes. "Zg" is the one
  // form of "f": "Zh" has the same first 8 bits, but the last of its 4 spare bits is set. In the
  // same way "Zm9" differs from "Zm8" only in its 2 spare bits.
  const char* bad[] = {
      "Zg==", "Zm8=",       // padding
      "Zm+v", "Zm/v",       // the standard alphabet
      " Zm9v", "Zm9v\n", "Zm 9v", "Zm9v\t",  // whitespace
      "Z", "Zm9vY",         // a lone character in the last group
      "Zh", "Zm9",          // unused low bits set
      "Zm9v.", "Zm9v\xff",
  };
  for (const char* text : bad) EXPECT_FALSE(decode_base64url(text)) << '"' << text << '"';
  // The explicit length keeps the NUL inside the text; as a plain C string it would end after
  // "Zm".
  EXPECT_FALSE(decode_base64url(std::string("Zm\0v", 4)));
  // A round trip of every byte value through an independent encoder.
  std::string all;
  // 256 is 85 * 3 + 1, so the text also ends in a short group of two characters.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(decode_base64url(base64url(all)), all);
}

TEST(EnvelopeReader, FormsAndRefusals) {
  // The accepted texts all carry the same two strings, as an object in either key order or as an
  // array with the payload first. Surrounding JSON whitespace is allowed, but nothing else may
  // stand before or after the value.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"payload":"cA","signature":"cw"})", true},
      {R"({"signature":"cw","payload":"cA"})", true},
      {R"(["cA","cw"])", true},
      {" \n\t{\"payload\":\"cA\",\"signature\":\"cw\"}\r\n ", true},
      {R"({"payload":"\u0063A","signature":"cw"})", true},  // escapes are decoded
      {R"({"payload":"cA","signature":"cw","extra":1})", false},
      {R"({"payload":"cA","signature":"cw","payload":"cA"})", false},
      {R"({"payload":"cA"})", false},
      {R"({})", false},
      {R"(["cA"])", false},
      {R"(["cA","cw","cw"])", false},
      {R"({"payload":"cA","signature":"cw"} {})", false},
      {R"({"payload":"cA","signature":"cw"}x)", false},
      {R"({"payload":"cA","signature":7})", false},
      {R"({"payload":null,"signature":"cw"})", false},
      {R"({"payload":["cA"],"signature":"cw"})", false},
      {R"({"Payload":"cA","signature":"cw"})", false},
      {"{\"payload\":\"c\xff\",\"signature\":\"cw\"}", false},  // not UTF-8
      {R"("cA")", false},
      {R"([[[[["cA"]]]]])", false},
      {"", false},
      {R"({"payload":"cA","signature":"cw")", false},
      {"\xEF\xBB\xBF{\"payload\":\"cA\",\"signature\":\"cw\"}", false},  // a byte order mark is not whitespace
      {"{\"payload\":\"cA\",\"signature\":\"cw\"}\xEF\xBB\xBF", false},
      {"/**/{\"payload\":\"cA\",\"signature\":\"cw\"}", false},
  };
  for (const auto& c : cases) {
    auto read = read_envelope(c.text);
    EXPECT_EQ(read.has_value(), c.ok) << c.text;
    if (read) {
      // The reader hands back the base64url text as it stands; decoding is a later step.
      EXPECT_EQ(read->payload, "cA");
      EXPECT_EQ(read->signature, "cw");
    }
  }
}

TEST(ReleaseReader, FieldsAndArrayForms) {
  // Object and array forms may be mixed within one release: here the second artifact is an array,
  // holding size and then sha256.
  auto object = read_release(R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{
      "universal.dmg":{"size":5,"sha256":"ab"},"other.zip":[7,"cd"]}})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->schema, 1);
  EXPECT_EQ(object->version, "0.2.0");
  EXPECT_EQ(object->version_code, 2000u);
  ASSERT_EQ(object->artifacts.size(), 2u);
  EXPECT_EQ(object->artifacts.at("universal.dmg").size, 5u);
  EXPECT_EQ(object->artifacts.at("universal.dmg").sha256, "ab");
  EXPECT_EQ(object->artifacts.at("other.zip").size, 7u);

  // In array form the position gives the meaning: schema, version, versionCode, artifacts. The
  // artifacts themselves must still be an object keyed by name.
  auto array = read_release(R"([1,"0.2.0",2000,{"universal.dmg":[5,"ab"]}])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->artifacts.at("universal.dmg").sha256, "ab");

  // A repeated artifact name is no error: the later member wins.
  auto repeated = read_release(R"({"schema":1,"version":"1.0.0","versionCode":1000000,"artifacts":{
      "universal.dmg":{"size":1,"sha256":"old"},"universal.dmg":{"size":2,"sha256":"new"}}})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->artifacts.at("universal.dmg").sha256, "new");

  // 255 and 18446744073709551615 are the largest values that the two fields take. The version "x"
  // passes because the reader checks only types and ranges; whether a release makes sense is for
  // verify_envelope to judge.
  auto largest = read_release(R"({"schema":255,"version":"x","versionCode":18446744073709551615,"artifacts":{}})");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->version_code, UINT64_MAX);
}

TEST(ReleaseReader, Refusals) {
  // Puts raw JSON text in the place of each value, so a case can use a wrong type or number form
  // as easily as a wrong value.
  auto with = [](const std::string& schema, const std::string& code, const std::string& artifact) {
    return R"({"schema":)" + schema + R"(,"version":"0.2.0","versionCode":)" + code + R"(,"artifacts":{"universal.dmg":)" +
           artifact + "}}";
  };
  // Used wherever the artifact is not what is being tested, so that each text has a single reason
  // to be refused.
  const std::string good_artifact = R"({"size":5,"sha256":"ab"})";
  // 256 and 18446744073709551616 are each one past the largest value accepted. Integers must be
  // written plainly, so 1.0, 1e0 and -0 are refused although their values would fit. A repeated
  // field is an error here, unlike a repeated artifact name.
  const std::string cases[] = {
      // integers: sign, fraction, exponent, range, strings
      with("256", "2000", good_artifact), with("-1", "2000", good_artifact), with("1.0", "2000", good_artifact),
      with("1e0", "2000", good_artifact), with("\"1\"", "2000", good_artifact), with("-0", "2000", good_artifact),
      with("1", "18446744073709551616", good_artifact), with("1", "-2000", good_artifact),
      with("1", "2000.5", good_artifact), with("1", "true", good_artifact), with("1", "null", good_artifact),
      with("1", "2000", R"({"size":-5,"sha256":"ab"})"), with("1", "2000", R"({"size":5e0,"sha256":"ab"})"),
      with("1", "2000", R"({"size":5,"sha256":1})"),
      // keys: extra, missing, repeated, at every level
      with("1", "2000", R"({"size":5,"sha256":"ab","url":"x"})"), with("1", "2000", R"({"size":5})"),
      with("1", "2000", R"({"size":5,"size":5,"sha256":"ab"})"), with("1", "2000", R"([5])"),
      with("1", "2000", R"([5,"ab",1])"), with("1", "2000", R"("ab")"),
      R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{},"notes":"x"})",
      R"({"schema":1,"version":"0.2.0","versionCode":2000})",
      R"({"schema":1,"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{}})",
      R"([1,"0.2.0",2000])", R"([1,"0.2.0",2000,{},0])",
      // artifacts must be an object of valid artifacts
      R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":[]})",
      R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{"universal.dmg":{"size":5,"sha256":"ab"},"x":{}}})",
      // one value, then only whitespace
      with("1", "2000", good_artifact) + " 1", with("1", "2000", good_artifact) + ",",
  };
  for (const auto& text : cases) EXPECT_FALSE(read_release(text)) << text;
}

// GoogleTest makes a new fixture for each test, so each test signs with its own key.
class VerifyEnvelope : public ::testing::Test {
 protected:
  std::optional<Release> verify(const std::string& manifest) { return verify_envelope(manifest, key.public_key()); }
  // Signs any payload properly, so a refusal must come from the checks on the release and not from
  // the signature.
  std::optional<Release> signed_release(const std::string& payload) { return verify(envelope(key, payload)); }
  SigningKey key;
};

TEST_F(VerifyEnvelope, AcceptsAWellSignedRelease) {
  auto release = signed_release(release_payload("0.2.0", 2000, 5, kDigest));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "0.2.0");
  EXPECT_EQ(release->version_code, 2000u);
  EXPECT_EQ(release->artifacts.at("universal.dmg").sha256, kDigest);

  std::string payload = release_payload("0.2.0", 2000, 5, kDigest);
  // Built by hand because envelope() writes only the object form.
  std::string array_form = "[\"" + base64url(payload) + "\",\"" + base64url(key.sign(payload)) + "\"]";
  EXPECT_TRUE(verify(array_form));
}

TEST_F(VerifyEnvelope, ReleaseChecksAfterTheSignature) {
  // The code must equal what the version gives: 0.2.0 is 0 * 1000000 + 2 * 1000 + 0 = 2000, so
  // 1999 and 2001 both fail. "0.02.0" would give 2000 as well and is refused for its leading zero.
  // Sizes run from 1 to 134217728, which is 128 MiB, both ends included.
  struct Case {
    std::string payload;
    bool ok;
  } cases[] = {
      {R"({"schema":2,"version":"0.2.0","versionCode":2000,"artifacts":{"universal.dmg":{"size":5,"sha256":")" + kDigest + "\"}}}", false},
      {release_payload("0.2.0", 2001, 5, kDigest), false},
      {release_payload("0.2.0", 1999, 5, kDigest), false},
      {release_payload("0.02.0", 2000, 5, kDigest), false},
      {release_payload("0.2.0", 2000, 0, kDigest), false},
      {release_payload("0.2.0", 2000, 134217729, kDigest), false},
      {release_payload("0.2.0", 2000, 134217728, kDigest), true},
      {release_payload("0.2.0", 2000, 1, kDigest), true},
      {release_payload("0.2.0", 2000, 5, kDigest.substr(1)), false},
      {release_payload("0.2.0", 2000, 5, kDigest + "0"), false},
      {release_payload("0.2.0", 2000, 5, "g" + kDigest.substr(1)), false},
      {release_payload("0.2.0", 2000, 5, std::string(64, 'A')), true},  // uppercase passes here
      {R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{"universal.zip":{"size":5,"sha256":")" + kDigest + "\"}}}", false},
      {R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{"universal.dmg":{"size":5,"sha256":")" + kDigest +
           R"("},"notes.txt":{"size":0,"sha256":""}}})", true},  // other members are only read, not checked
      {"not json at all", false},
  };
  for (const auto& c : cases) EXPECT_EQ(signed_release(c.payload).has_value(), c.ok) << c.payload;
}

TEST_F(VerifyEnvelope, RefusesAnythingNotSignedByTheKey) {
  std::string payload = release_payload("0.2.0", 2000, 5, kDigest);
  std::string signature = key.sign(payload);
  // Takes text that is already encoded, so a case can damage the base64url itself.
  auto manifest = [](const std::string& p, const std::string& s) {
    return "{\"payload\":\"" + p + "\",\"signature\":\"" + s + "\"}";
  };
  std::string altered = payload;
  // The first "5" in the payload is the artifact's size. With 6 the release would still be valid,
  // so only the signature can give the change away.
  altered[altered.find("5")] = '6';
  // Its text holds both "-" and "_", which the standard alphabet writes "+" and "/".
  std::string both = R"({"schema":1,"version":"0.2.0","versionCode":2000,"artifacts":{"universal.dmg":{"size":5,"sha256":")" +
                     kDigest + R"("},"x":{"size":1,"sha256":"~~~~~~??????"}}})";
  std::string both_text = base64url(both);
  // Without these two checks a missing character would make find return npos, and the replacements
  // below would write outside the string.
  ASSERT_NE(both_text.find('-'), std::string::npos);
  ASSERT_NE(both_text.find('_'), std::string::npos);
  // The untouched text verifies, so the two altered copies can fail only for the character swapped
  // in them.
  EXPECT_TRUE(verify(manifest(both_text, base64url(key.sign(both)))));
  std::string plus = both_text, slash = both_text;
  plus[plus.find('-')] = '+';
  slash[slash.find('_')] = '/';

  // Apart from the alphabet and padding, a signature must have exactly 64 bytes: the cases with 63
  // and 65 fail even though the first 63 or 64 bytes are right.
  const std::string refused[] = {
      envelope(SigningKey(), payload),                                        // another key
      manifest(base64url(altered), base64url(signature)),                     // payload changed by one byte
      manifest(base64url(payload), base64url(key.sign(base64url(payload)))),  // signed the text, not the bytes
      manifest(base64url(payload) + "==", base64url(signature)),
      manifest(base64url(payload), base64url(signature) + "=="),
      manifest(base64url(payload), base64url(signature.substr(0, 63))),
      manifest(base64url(payload), base64url(signature + "x")),
      manifest(plus, base64url(key.sign(both))),
      manifest(slash, base64url(key.sign(both))),
  };
  for (const auto& m : refused) EXPECT_FALSE(verify(m)) << m;

  std::string good = envelope(key, payload);
  // Shows that the manifest itself is good, so the refusals that follow are due to the key passed
  // in, such as one of 31 or 33 bytes instead of 32.
  EXPECT_TRUE(verify(good));
  EXPECT_FALSE(verify_envelope(good, key.public_key().substr(0, 31)));
  EXPECT_FALSE(verify_envelope(good, key.public_key() + "x"));
  EXPECT_FALSE(verify_envelope(good, std::string(32, '\0')));
}

TEST_F(VerifyEnvelope, SizeLimitCountsTheBytesAsDownloaded) {
  std::string good = envelope(key, release_payload("0.2.0", 2000, 5, kDigest));
  // Trailing spaces leave the signed content as it is, so the limit must apply to the whole text
  // and not to the payload inside it.
  std::string at_limit = good + std::string(kMaxManifestBytes - good.size(), ' ');
  EXPECT_TRUE(verify(at_limit));
  EXPECT_FALSE(verify(at_limit + " "));
}

TEST(VerifyArtifact, LengthFirstThenTheLowercaseDigest) {
  const std::string image = "the image bytes";
  const Artifact artifact{image.size(), sha256_hex(image)};
  std::string altered = image;
  altered[3] ^= 1;
  std::string upper = artifact.sha256;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  EXPECT_TRUE(verify_artifact(artifact, image));
  EXPECT_FALSE(verify_artifact(artifact, image.substr(1)));
  EXPECT_FALSE(verify_artifact(artifact, image + "x"));
  EXPECT_FALSE(verify_artifact(artifact, altered));
  // The digest is compared as text in lowercase. An uppercase one passes verify_envelope, as the
  // release checks above show, and is refused only at this step.
  EXPECT_FALSE(verify_artifact({image.size(), upper}, image));
  // Size and digest agree with each other here but describe 16 bytes, while the image has 15.
  EXPECT_FALSE(verify_artifact({image.size() + 1, sha256_hex(image + "x")}, image));
}

}  // namespace
}  // namespace mirabont::update
