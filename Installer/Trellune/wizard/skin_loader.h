// Loads the wizard's skin: the enciphered ZIP archive stored as the
// resource "IDR_ZIPRES" of type "ZIPRES" in the program's own executable is
// deciphered into the application object's archive buffer and becomes the
// toolkit's resource source.
#ifndef TRELLUNE_WIZARD_SKIN_LOADER_H_
#define TRELLUNE_WIZARD_SKIN_LOADER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBuffer;

// The program's skin: LoadSkinInto with the application object's archive
// buffer, which lives for the rest of the run.
void LoadWizardSkin();

// Makes |archive| the toolkit's resource source and loads "res.xml" from
// it: the source becomes an in-memory archive, the resource folder the
// program's folder followed by "..\skin\Sweepora\", |archive| is filled by
// LoadSkinArchive and handed to the toolkit whatever that achieved (empty:
// null and 0, so that every read fails). |archive| must live as long as the
// toolkit reads from it, which is the rest of the run.
void LoadSkinInto(ByteBuffer& archive);

// Finds, loads and locks the resource |name| of type |type| in the
// program's executable and deciphers it into |buffer|. A missing, unloadable
// or empty resource leaves |buffer| as it was.
void LoadSkinArchive(const wchar_t* name, const wchar_t* type, ByteBuffer& buffer);

// Deciphers |length| bytes at |bytes| with the skin key and IV (AES-256,
// full-block CFB, no padding) and appends the result to |buffer| (whether
// the append succeeds is not examined). Null or empty input leaves |buffer|
// untouched. A failure inside the cipher library writes its text to the
// standard error stream and raises an exception nothing handles, so that
// the process ends through the crash-dump filter.
void DecryptSkinArchive(const uint8_t* bytes, uint32_t length, ByteBuffer& buffer);

// AES-256 (|key| 32 bytes) in full-block CFB mode with |iv| (16 bytes) as
// the first register, no padding: deciphers |input| into |output|, which
// takes the input's length. Throws CryptoPP::Exception on a library
// failure (a key or IV of the wrong length).
void DecipherAes256Cfb(const uint8_t* key, size_t key_length, const uint8_t* iv,
                       size_t iv_length, const std::vector<uint8_t>& input,
                       std::vector<uint8_t>* output);

#endif  // TRELLUNE_WIZARD_SKIN_LOADER_H_
