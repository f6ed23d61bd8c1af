/*
 * Pins the base64 decoder, checker, white-space stripper and encoder down from two sides:
 * hand-written tables with exact bytes and error texts, and random texts whose results must equal
 * those of the slow decode_base64_by_the_rules. The tables fix the odd cases, such as "=" inside a
 * text or a lone last character. The longer texts put a special character at place after place, so
 * that the fast wide steps and the plain tail must agree. The random generators have fixed seeds,
 * so a failing round comes back on the next run.
 */
#include "commands/base64.h"

#include <gtest/gtest.h>

#include "base64_reference.h"
#include "commands/utf8.h"

#include <algorithm>  // std::min
#include <random>     // std::mt19937

namespace tarnivo::commands {
namespace {

struct DecodeCase {
  const char* name;
  std::string text;
  // A std::string and not a C string, because expected bytes may hold NUL; such rows give the
  // length explicitly.
  std::string bytes;
};

// Missing characters and "=" count as zero, and only a "=" or an absent character in the third or
// fourth place drops its byte. For "Zg=A" the values are 25, 32, 0, 0: the first byte is (25 << 2)
// | (32 >> 4) = 102, "f"; the "=" drops the second byte; the "A" still yields the third, 0. A lone
// "Z" gives 25 << 2 = 100, "d".
TEST(Base64Test, DecodesByTheGroupRules) {
  const DecodeCase cases[] = {
      {"padded standard text", "Zm9vYmFy", "foobar"},
      {"one byte padded", "Zg==", "f"},
      {"one byte unpadded", "Zg", "f"},
      {"two bytes padded", "Zm8=", "fo"},
      {"two bytes unpadded", "Zm8", "fo"},
      {"single character gives one byte", "Z", "d"},
      {"third '=' with a fourth character gives the first and third byte", "Zg=A", std::string("f\0", 2)},
      {"'=' in the middle of the text", "Zg==Zg==", "ff"},
      {"'=' counts as zero in the second place", "Z===", "d"},
      {"all four '='", "====", std::string("\0", 1)},
      {"empty text", "", ""},
      {"plus and slash", "+/+/", "\xFB\xFF\xBF"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> decoded = decode_base64(c.text);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value(), c.bytes);
  }
}

// The message shows the bad byte as the Latin-1 character of that value, written in UTF-8, and
// does not decode the text as UTF-8. So the two bytes C3 A9 are reported by the first alone: C3
// becomes U+00C3, which is C3 83 in the message.
TEST(Base64Test, NamesTheFirstByteOutsideTheAlphabetAsALatin1Character) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"asterisk after valid groups", "Zm9v*", "Invalid base64 char: *"},
      {"first of two bad bytes", "Zm-_", "Invalid base64 char: -"},
      {"e acute names its first byte U+00C3", "Zm9v\xC3\xA9", "Invalid base64 char: \xC3\x83"},
      {"a bad byte in a full group", "Zm9vZm*v", "Invalid base64 char: *"},
      {"url-safe alphabet", "Zm9v_w", "Invalid base64 char: _"},
      {"white space is not stripped by the decoder", "Zm 9v", "Invalid base64 char:  "},
      {"byte 0xFF", "\xFF", "Invalid base64 char: \xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> decoded = decode_base64(c.text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), c.error);
  }
}

// The text has 40 characters, ten full groups without padding, so a change at any index hits one
// group and leaves the others as they were.
TEST(Base64Test, HandlesASpecialCharacterAtEveryPlaceOfALongText) {
  const std::string valid = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuTWFu";  // long enough for the wide steps
  for (std::size_t place = 0; place < valid.size(); ++place) {
    SCOPED_TRACE(place);
    std::string bad = valid;
    bad[place] = '*';
    // The checker and the decoder must give the same message, since callers may use either one to
    // report bad text.
    ASSERT_TRUE(check_base64(bad).has_value());
    EXPECT_EQ(check_base64(bad)->text, "Invalid base64 char: *");
    ASSERT_FALSE(decode_base64(bad).ok());
    EXPECT_EQ(decode_base64(bad).error(), "Invalid base64 char: *");

    // A "=" decodes as its group alone would: the long text's wide steps agree with the group rules.
    std::string padded = valid;
    padded[place] = '=';
    std::string by_groups;
    // Calling value() unchecked is fine here: the piece holds only alphabet characters and at most
    // one "=", which the decoder accepts in any place.
    for (std::size_t at = 0; at < padded.size(); at += 4) by_groups += decode_base64(padded.substr(at, 4)).value();
    ASSERT_TRUE(decode_base64(padded).ok());
    EXPECT_EQ(decode_base64(padded).value(), by_groups);

    std::string spaced = valid;
    // These three bytes are U+2028. They go in before the character at this place, so the run
    // covers the start of the text and every gap between characters, but not the end.
    spaced.insert(place, "\xE2\x80\xA8");
    std::string storage;
    EXPECT_EQ(strip_whitespace(spaced, storage), valid);
  }
}

// Compares decoder and reference over 12000 texts. The first 10000 rounds take the lengths 0 to 79
// in turn, 125 times each; the last 2000 take random lengths from 16 to 2015.
TEST(Base64Test, DecodesAsTheRulesSayWhateverTheLengthPaddingOrBadBytes) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The standard fixes the output of std::mt19937 for a given seed, so the same numbers are drawn
  // everywhere. Adding or removing a draw below changes all the texts after it.
  std::mt19937 random(21);
  // Short texts for every length, long ones so that the sixteen-character steps run and stop mid-way.
  for (int round = 0; round < 12000; ++round) {
    const std::size_t length = round < 10000 ? static_cast<std::size_t>(round % 80) : 16 + random() % 2000;
    std::string text(length, 'A');
    for (char& c : text) c = alphabet[random() % 64];
    switch (random() % 6) {
      case 0: break;  // plain
      case 1:         // padded as an encoder pads
        if (length >= 2) text[length - 1] = '=';
        // Both pads are set only from three characters up, so a group's first place is not padded
        // away in a text of two.
        if (length >= 3 && random() % 2) text[length - 2] = '=';
        break;
      case 2:  // "=" anywhere
        // The length test comes first because random() % 0 is undefined; the cases below guard the
        // empty text in the same way.
        if (length > 0) text[random() % length] = '=';
        break;
      case 3:  // white space, which the decoder does not strip
        if (length > 0) text[random() % length] = " \n\t\r"[random() % 4];
        break;
      case 4:  // any byte value anywhere, maybe twice
        // The random byte may itself be in the alphabet, so this case yields valid texts too. That
        // is why the outcome is taken from the reference and not from the case number.
        if (length > 0) text[random() % length] = static_cast<char>(random());
        if (length > 0 && random() % 2) text[random() % length] = static_cast<char>(random());
        break;
      case 5:  // a bad byte after a long valid run
        // Lands within the last 20 characters, or anywhere in a shorter text: for length 2000 the
        // index runs from 1980 to 1999, for length 5 from 0 to 4. A long text thus has many valid
        // characters before the bad one.
        if (length > 0) text[length - 1 - random() % std::min<std::size_t>(length, 20)] = '*';
        break;
    }
    SCOPED_TRACE(text.substr(0, 100));
    const Result<std::string> expected = decode_base64_by_the_rules(text);
    const Result<std::string> decoded = decode_base64(text);
    // Must come before the branch: once both sides agree on success or failure, reading value() or
    // error() from both is valid.
    ASSERT_EQ(decoded.ok(), expected.ok()) << length;
    if (expected.ok()) {
      ASSERT_EQ(decoded.value(), expected.value()) << length;
    } else {
      ASSERT_EQ(decoded.error(), expected.error()) << length;
      // The text's size means "nothing found", so a refused text must give a smaller index.
      EXPECT_LT(find_invalid_base64(text), text.size());
    }
  }
}

// Tries all 256 byte values at all 44 places. "=" belongs to the accepted characters here, as the
// finder does not judge where padding stands.
TEST(Base64Test, FindsTheFirstByteOutsideTheAlphabetWhateverItsValueAndPlace) {
  const std::string valid = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuTWFu+/==";  // wide steps, then the tail
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  EXPECT_EQ(find_invalid_base64(valid), valid.size());
  EXPECT_EQ(find_invalid_base64(""), 0u);
  for (int byte = 0; byte < 256; ++byte) {
    const bool inside = alphabet.find(static_cast<char>(byte)) != std::string::npos;
    for (std::size_t place = 0; place < valid.size(); ++place) {
      std::string text = valid;
      text[place] = static_cast<char>(byte);
      // Written after the first byte and never on top of it, since 7 is not a multiple of 44. Near
      // the end it wraps round: for place 40 it lands at 47 % 44 = 3, before the first byte.
      text[(place + 7) % text.size()] = '*';  // a second bad byte after it (or before it) changes nothing
      const std::size_t second = (place + 7) % text.size();
      // A byte from the alphabet leaves only the asterisk to find; otherwise the earlier of the
      // two counts, 3 in the example of place 40.
      const std::size_t expected = inside ? second : std::min(place, second);
      ASSERT_EQ(find_invalid_base64(text), expected) << "byte " << byte << " at " << place;
    }
  }
}

TEST(Base64Test, StripsExactlyTheListedWhiteSpace) {
  struct Case {
    const char* name;
    std::string text;
    std::string stripped;
  };
  // Some literals are split, as in "\xA0" "9v", because a hex escape swallows all hex digits that
  // follow it. U+200A and U+200B differ only in their last byte, 8A against 8B, so the stripper
  // has to compare whole sequences and not lead bytes.
  const Case cases[] = {
      {"ascii white space", "Zm\t9\nv\v\f\r Zg", "Zm9vZg"},
      {"U+0085 and U+00A0", "Z\xC2\x85m\xC2\xA0" "9v", "Zm9v"},
      {"U+1680", "Zm9v\xE1\x9A\x80", "Zm9v"},
      {"U+2000 and U+200A", "\xE2\x80\x80Zm9v\xE2\x80\x8A", "Zm9v"},
      {"U+2028, U+2029, U+202F, U+205F", "Z\xE2\x80\xA8m\xE2\x80\xA9" "9\xE2\x80\xAFv\xE2\x81\x9F", "Zm9v"},
      {"U+3000", "Zm9v\xE3\x80\x80", "Zm9v"},
      {"zero-width space U+200B is not white space", "Zm9v\xE2\x80\x8B", "Zm9v\xE2\x80\x8B"},
      {"other characters of the same lead bytes stay", "\xC2\xA9\xE2\x82\xAC\xE3\x81\x82", "\xC2\xA9\xE2\x82\xAC\xE3\x81\x82"},
      {"lead byte at the end of the text", "Zm9v\xE2", "Zm9v\xE2"},
      {"nothing to strip", "Zm9v", "Zm9v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must outlive the returned view, which may point into it.
    std::string storage;
    const std::string_view stripped = strip_whitespace(c.text, storage);
    EXPECT_EQ(stripped, c.stripped);
    // Nothing to strip: the text itself comes back, not a copy.
    EXPECT_EQ(stripped.data() == c.text.data(), c.text == c.stripped);
  }
}

// Groups are independent, so a text cut at a multiple of four decodes in parts to the same bytes,
// even with "=" in the middle. The last cut, 20, leaves the lone "Z" for the second call.
TEST(Base64Test, DecodingInPiecesOfWholeGroupsGivesTheSameBytes) {
  const std::string text = "Zm9vYmFyZg==Zg=AZm9v" "Z";
  Result<std::string> whole = decode_base64(text);
  ASSERT_TRUE(whole.ok());
  for (std::size_t cut = 0; cut <= text.size(); cut += 4) {
    SCOPED_TRACE(cut);
    // The decoder writes through a bare pointer and cannot grow the string, so the room must be
    // there beforehand. The string is cut to the real length afterwards.
    std::string pieces(decoded_base64_capacity(text.size()) + 3, '\0');
    std::size_t length = decode_base64_to(std::string_view(text).substr(0, cut), pieces.data()).value();
    // The second part continues where the first stopped: with cut 4, "Zm9v" gives three bytes and
    // the rest is written from offset 3. The total is 13 bytes for every cut.
    length += decode_base64_to(std::string_view(text).substr(cut), pieces.data() + length).value();
    pieces.resize(length);
    EXPECT_EQ(pieces, whole.value());
  }
}

// The encoder fills the last group up with "=", unlike the unpadded forms that the decoder also
// takes. The 27-byte sentence divides by three and so ends without padding, in 36 characters.
TEST(Base64Test, EncodesStandardPaddedText) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                        {"\xFB\xFF\xBF", "+/+/"},
                        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(encode_base64(c.bytes), c.text);
  }
}

// Lengths 0 to 299 cover the three possible remainders of a division by three 100 times each, with
// random bytes that can include NUL and values above 0x7F.
TEST(Base64Test, EncodingThenDecodingGivesTheBytesBackForEveryLength) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 300; ++length) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    Result<std::string> decoded = decode_base64(encode_base64(bytes));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), bytes);
  }
}

}  // namespace
}  // namespace tarnivo::commands
