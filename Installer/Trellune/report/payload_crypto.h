// Cipher, signature and encodings of the uninstall report and the channel
// identity: AES-256-CBC with PKCS#7 padding under one of two key pairs, its
// output in Base64, MD5 in hexadecimal and the report signature. Every routine
// takes and returns narrow byte strings, keeps no state between calls, may run
// on any thread, and reports failure only by an empty result.
#ifndef TRELLUNE_REPORT_PAYLOAD_CRYPTO_H_
#define TRELLUNE_REPORT_PAYLOAD_CRYPTO_H_

#include <cstdint>
#include <string>

// An AES-256 key and CBC initialisation vector: bytes 0 to 31 are the 32
// character codes of the key string, 32 to 47 the 16 character codes of the IV
// string (used as they stand, not hexadecimal-decoded). No terminating zero.
struct CipherKeyBlock {
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kIvSize = 16;
  uint8_t bytes[kKeySize + kIvSize];

  const uint8_t* key() const { return bytes; }
  const uint8_t* iv() const { return bytes + kKeySize; }

  // A block from a 32-character key string and a 16-character IV string.
  // Shorter strings are zero-padded and longer ones cut, so a malformed build
  // setting gives a wrong key rather than a read out of bounds.
  static CipherKeyBlock FromStrings(const std::string& key, const std::string& iv);
  // The report key pair and the channel key pair, as the build configured them.
  static CipherKeyBlock ReportKeys();
  static CipherKeyBlock ChannelKeys();
};

// Base64 (no line breaks) of the AES-256-CBC ciphertext of |plaintext| under
// |keys|; 4 * ceil(16 * (n / 16 + 1) / 3) characters for n bytes. Empty for an
// empty plaintext or on failure.
std::string AesEncryptBase64(const CipherKeyBlock& keys, const std::string& plaintext);

// The plaintext of a text made by AesEncryptBase64 under |keys|. Empty for an
// empty text, text that does not decode to a whole number of blocks, a
// ciphertext whose padding does not check, or any other failure. Any length
// of text is accepted.
std::string AesDecryptBase64(const CipherKeyBlock& keys, const std::string& text);

// AesEncryptBase64 under the report key pair.
std::string EncryptReport(const std::string& plaintext);
// AesEncryptBase64 / AesDecryptBase64 under the channel key pair.
std::string EncryptChannel(const std::string& plaintext);
std::string DecryptChannel(const std::string& text);

// Standard Base64 with "=" padding and no line breaks; empty for empty input.
std::string Base64Encode(const std::string& bytes);

// MD5 of |bytes| as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string& bytes);

// Base64 of HMAC-SHA256 over |text| keyed with the 32 characters of
// Md5Hex(text): 44 characters, or empty on failure.
std::string MakeSign(const std::string& text);

#endif  // TRELLUNE_REPORT_PAYLOAD_CRYPTO_H_
