#include "report/payload_crypto.h"

#include <gtest/gtest.h>

#include "report/payload_crypto_vectors.h"

namespace {

CipherKeyBlock KeysOf(CipherPair pair) {
  return pair == CipherPair::kREPORT ? CipherKeyBlock::ReportKeys()
                                     : CipherKeyBlock::ChannelKeys();
}

CipherKeyBlock OtherKeys(CipherPair pair) {
  return KeysOf(pair == CipherPair::kREPORT ? CipherPair::kCHANNEL : CipherPair::kREPORT);
}

// RFC 1321, appendix A.5.
TEST(Md5HexTest, MatchesRfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.digest, Md5Hex(c.text)) << c.text;
}

// RFC 4648, section 10, and bytes that use "+" and "/".
TEST(Base64EncodeTest, MatchesRfc4648) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff", 1), "/w=="},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, Base64Encode(c.bytes)) << c.text;
}

TEST(Base64EncodeTest, LongInputHasNoLineBreaks) {
  const std::string text = Base64Encode(std::string(3000, 'z'));
  EXPECT_EQ(4000u, text.size());
  EXPECT_EQ(std::string::npos, text.find('\n'));
}

TEST(MakeSignTest, MatchesGivenVectorForAbc) {
  EXPECT_EQ("qKpvtagFyNX1LTnVTvH9Nc5ftBHmIEBUucbVC1FBPBw=", MakeSign("abc"));
}

// Reference signatures from the host's openssl dgst -hmac (see the CMake
// script); the empty text is signed too, with the MD5 of nothing as its key.
TEST(MakeSignTest, MatchesOpensslHmac) {
  for (const OpensslSignVector& v : kOpensslSignVectors) {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(v.md5_hex, Md5Hex(v.text));
    const std::string sign = MakeSign(v.text);
    EXPECT_EQ(v.sign, sign);
    EXPECT_EQ(44u, sign.size());
    EXPECT_EQ('=', sign.back());
  }
}

TEST(AesTest, CiphertextsMatchOpensslEnc) {
  for (const OpensslCipherVector& v : kOpensslCipherVectors) {
    SCOPED_TRACE(v.plaintext);
    EXPECT_EQ(v.base64_ciphertext, AesEncryptBase64(KeysOf(v.pair), v.plaintext));
    EXPECT_EQ(v.plaintext, AesDecryptBase64(KeysOf(v.pair), v.base64_ciphertext));
    // Under the other pair the text never comes back.
    EXPECT_NE(v.plaintext, AesDecryptBase64(OtherKeys(v.pair), v.base64_ciphertext));
    if (v.pair == CipherPair::kREPORT)
      EXPECT_EQ(v.base64_ciphertext, EncryptReport(v.plaintext));
    else
      EXPECT_EQ(v.base64_ciphertext, EncryptChannel(v.plaintext));
  }
}

TEST(AesTest, LengthsFollowThePadding) {
  struct Case {
    size_t plaintext;
    size_t text;
  } cases[] = {{0, 0}, {1, 24}, {15, 24}, {16, 44}, {17, 44}, {31, 44}, {32, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plaintext);
    const std::string plaintext(c.plaintext, 'p');
    EXPECT_EQ(c.text, EncryptReport(plaintext).size());
    EXPECT_EQ(c.text, EncryptChannel(plaintext).size());
  }
}

TEST(AesTest, ChannelRoundTripAndRejectedTexts) {
  EXPECT_EQ("pggf", DecryptChannel(EncryptChannel("pggf")));
  EXPECT_EQ("", DecryptChannel(""));
  EXPECT_EQ("", DecryptChannel("pggf"));        // 3 bytes: not a whole block
  EXPECT_EQ("", DecryptChannel("!!!!****"));    // not Base64
  EXPECT_EQ("", DecryptChannel(Base64Encode(std::string(17, 'a'))));
  // A whole block that is not ours: the padding does not check.
  EXPECT_EQ("", DecryptChannel(Base64Encode(std::string(16, '\0'))));
  // Enciphered under the report pair: does not come back as the text.
  EXPECT_NE("pggf", DecryptChannel(EncryptReport("pggf")));
}

// Longer than any channel code; nothing is cut off.
TEST(AesTest, LongTextRoundTrips) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text.push_back(static_cast<char>('a' + i % 26));
  const std::string cipher = EncryptChannel(text);
  EXPECT_EQ(std::string::npos, cipher.find('\n'));
  EXPECT_EQ(text, DecryptChannel(cipher));
}

}  // namespace
