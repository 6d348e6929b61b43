/*
 * Enciphers report and channel texts with AES-256-CBC, carries the ciphertext as one-line Base64,
 * and signs texts with HMAC-SHA256, all through OpenSSL. Encryption runs RunCipher, then
 * Base64ThroughBio. Decryption runs DecodeBase64ThroughBio, checks for whole 16-byte blocks, then
 * runs RunCipher in reverse. Key pairs come from configured strings copied into a fixed 48-byte
 * CipherKeyBlock. No state is kept between calls, failures surface as empty strings, and the outer
 * routines also turn exceptions into empty results.
 */
#include "report/payload_crypto.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "report/payload_crypto_keys.h"

namespace {

// AES block size in bytes. PKCS#7 adds 1 to 16 bytes, so output buffers hold one extra block.
constexpr int kAesBlock = 16;

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using BioChain = std::unique_ptr<BIO, BioDeleter>;

// OpenSSL takes int lengths. Keeping two blocks of headroom below INT_MAX means size plus a
// padding block still fits in an int.
bool FitsInt(size_t size) {
  return size <= static_cast<size_t>(INT_MAX - 2 * kAesBlock);
}

// AES-256-CBC with PKCS#7 padding over |input|; empty on any failure.
std::string RunCipher(const CipherKeyBlock& keys, const uint8_t* input, size_t size,
                      bool encrypt) {
  if (!FitsInt(size))
    return std::string();
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keys.key(), keys.iv(),
                        encrypt ? 1 : 0) != 1) {
    return std::string();
  }
  // Padded ciphertext of n bytes is 16 * (n / 16 + 1) bytes, at most n + 16; for example, 20 bytes
  // give 32. Deciphered output is never longer than its input.
  std::vector<uint8_t> output(size + kAesBlock);
  int update_length = 0;
  int final_length = 0;
  if (EVP_CipherUpdate(context.get(), output.data(), &update_length, input,
                       static_cast<int>(size)) != 1 ||
      EVP_CipherFinal_ex(context.get(), output.data() + update_length, &final_length) != 1) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(output.data()),
                     static_cast<size_t>(update_length + final_length));
}

// Base64 through OpenSSL's filter, in one line however long.
std::string Base64ThroughBio(const std::string& bytes) {
  if (bytes.empty() || !FitsInt(bytes.size()))
    return std::string();
  BIO* base64 = BIO_new(BIO_f_base64());
  if (!base64)
    return std::string();
  // The chain owns the filter from here on. If the sink cannot be made, only the filter is freed;
  // after BIO_push, freeing the chain frees the sink too.
  BioChain chain(base64);
  BIO* sink = BIO_new(BIO_s_mem());
  if (!sink)
    return std::string();
  BIO_push(base64, sink);
  // Without this flag the filter breaks lines every 64 characters.
  BIO_set_flags(base64, BIO_FLAGS_BASE64_NO_NL);
  if (BIO_write(base64, bytes.data(), static_cast<int>(bytes.size())) !=
          static_cast<int>(bytes.size()) ||
      BIO_flush(base64) != 1) {
    return std::string();
  }
  BUF_MEM* memory = nullptr;
  BIO_get_mem_ptr(sink, &memory);
  if (!memory || !memory->data)
    return std::string();
  // The buffer belongs to the sink, so it is copied before the chain frees it.
  return std::string(memory->data, memory->length);
}

// The bytes of a one-line Base64 text; empty when nothing decodes.
std::string DecodeBase64ThroughBio(const std::string& text) {
  if (text.empty() || !FitsInt(text.size()))
    return std::string();
  BIO* source = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  if (!source)
    return std::string();
  BioChain chain(source);
  BIO* base64 = BIO_new(BIO_f_base64());
  if (!base64)
    return std::string();
  // Ownership of the source is released first, because after the push the source is inside the
  // chain and reset would otherwise free it twice.
  chain.release();
  chain.reset(BIO_push(base64, source));
  BIO_set_flags(base64, BIO_FLAGS_BASE64_NO_NL);
  // Decoded bytes never outnumber the characters.
  std::string decoded(text.size(), '\0');
  int length = BIO_read(base64, &decoded[0], static_cast<int>(decoded.size()));
  // Text that does not decode gives no bytes here.
  if (length <= 0)
    return std::string();
  decoded.resize(static_cast<size_t>(length));
  return decoded;
}

}  // namespace

CipherKeyBlock CipherKeyBlock::FromStrings(const std::string& key, const std::string& iv) {
  CipherKeyBlock block = {};
  // Copies are capped at the field sizes. Shorter strings leave the zeros from the
  // value-initialised block.
  memcpy(block.bytes, key.data(), std::min(key.size(), kKeySize));
  memcpy(block.bytes + kKeySize, iv.data(), std::min(iv.size(), kIvSize));
  return block;
}

CipherKeyBlock CipherKeyBlock::ReportKeys() {
  return FromStrings(TRELLUNE_REPORT_KEY, TRELLUNE_REPORT_IV);
}

CipherKeyBlock CipherKeyBlock::ChannelKeys() {
  return FromStrings(TRELLUNE_CHANNEL_KEY, TRELLUNE_CHANNEL_IV);
}

std::string AesEncryptBase64(const CipherKeyBlock& keys, const std::string& plaintext) {
  if (plaintext.empty())
    return std::string();
  try {
    const std::string cipher = RunCipher(
        keys, reinterpret_cast<const uint8_t*>(plaintext.data()), plaintext.size(), true);
    return Base64ThroughBio(cipher);
  } catch (...) {
    return std::string();
  }
}

std::string AesDecryptBase64(const CipherKeyBlock& keys, const std::string& text) {
  if (text.empty())
    return std::string();
  try {
    const std::string cipher = DecodeBase64ThroughBio(text);
    // Only whole blocks can decipher; anything else is not our text.
    if (cipher.empty() || cipher.size() % kAesBlock != 0)
      return std::string();
    return RunCipher(keys, reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(),
                     false);
  } catch (...) {
    return std::string();
  }
}

std::string EncryptReport(const std::string& plaintext) {
  return AesEncryptBase64(CipherKeyBlock::ReportKeys(), plaintext);
}

std::string EncryptChannel(const std::string& plaintext) {
  return AesEncryptBase64(CipherKeyBlock::ChannelKeys(), plaintext);
}

std::string DecryptChannel(const std::string& text) {
  return AesDecryptBase64(CipherKeyBlock::ChannelKeys(), text);
}

std::string Base64Encode(const std::string& bytes) {
  // The bound keeps the output buffer, 4 * ceil(n / 3) + 1 bytes, within int; for example, 3000
  // bytes need 4001.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX / 4 * 3 - 3))
    return std::string();
  try {
    // EVP_EncodeBlock writes a terminating zero after the text: one byte more
    // than the text itself.
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
    if (length <= 0)
      return std::string();
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(length));
  } catch (...) {
    return std::string();
  }
}

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // Empty input is digested too; its MD5 is well defined.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_md5(), nullptr) != 1)
    return std::string();
  static const char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest_length * 2);
  for (unsigned int i = 0; i < digest_length; ++i) {
    // High nibble first, so byte 0x9f becomes "9f".
    hex.push_back(kHexDigits[digest[i] >> 4]);
    hex.push_back(kHexDigits[digest[i] & 0x0f]);
  }
  return hex;
}

std::string MakeSign(const std::string& text) {
  try {
    // The HMAC key is the 32 hex digits of the text's own MD5, so the signature depends only on
    // the text; for "abc" the key is "900150983cd24fb0d6963f7d28e17f72".
    const std::string key = Md5Hex(text);
    if (key.empty() || !FitsInt(text.size()))
      return std::string();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int mac_length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac,
              &mac_length)) {
      return std::string();
    }
    // A 32-byte SHA-256 MAC encodes as 44 Base64 characters ending in "=".
    return Base64Encode(std::string(reinterpret_cast<const char*>(mac), mac_length));
  } catch (...) {
    return std::string();
  }
}
