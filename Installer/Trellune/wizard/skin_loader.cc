#include "wizard/skin_loader.h"

#include <windows.h>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <cstdio>
#include <string>

#include "engine/process_launch.h"
#include "engine/sweepora_app.h"
#include "engine/util/byte_buffer.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "wizard/skin_key_pieces.h"

namespace {

// An exception code of our own for the one failure nobody handles.
constexpr DWORD kSkinDecryptFailure = 0xE0534B4E;

// The key and IV exist whole only while a skin is deciphered: they are put
// together from masked pieces kept in scattered order (the build writes the
// pieces from its settings).
void BuildSkinKey(uint8_t key[32], uint8_t iv[16]) {
  const uint8_t* key_pieces[4] = {skin_pieces::kKeyPart0, skin_pieces::kKeyPart1,
                                  skin_pieces::kKeyPart2, skin_pieces::kKeyPart3};
  for (int piece = 0; piece < 4; ++piece) {
    for (int i = 0; i < 8; ++i) {
      int at = piece * 8 + i;
      key[at] = static_cast<uint8_t>(key_pieces[piece][i] ^ (skin_pieces::kMask + at * 7));
    }
  }
  const uint8_t* iv_pieces[2] = {skin_pieces::kIvPart0, skin_pieces::kIvPart1};
  for (int piece = 0; piece < 2; ++piece) {
    for (int i = 0; i < 8; ++i) {
      int at = piece * 8 + i;
      iv[at] = static_cast<uint8_t>(iv_pieces[piece][i] ^ (skin_pieces::kMask + (32 + at) * 7));
    }
  }
}

}  // namespace

void LoadWizardSkin() { LoadSkinInto(GetSweeporaApp()->skin_archive()); }

void LoadSkinInto(ByteBuffer& archive) {
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_ZIPMEMORY);
  CResourceSource::SetResourcePath(GetModuleFolder() + L"\\..\\skin\\Sweepora\\");
  LoadSkinArchive(L"IDR_ZIPRES", L"ZIPRES", archive);
  CResourceSource::SetResourceZip(archive.data(), archive.size());
  CResourceManager::GetInstance()->LoadResource(L"res.xml");
}

void LoadSkinArchive(const wchar_t* name, const wchar_t* type, ByteBuffer& buffer) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, name, type);
  if (resource == nullptr) return;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return;
  DWORD size = SizeofResource(module, resource);
  if (size == 0) return;
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return;
  DecryptSkinArchive(static_cast<const uint8_t*>(bytes), size, buffer);
}

void DecipherAes256Cfb(const uint8_t* key, size_t key_length, const uint8_t* iv,
                       size_t iv_length, const std::vector<uint8_t>& input,
                       std::vector<uint8_t>* output) {
  output->assign(input.size(), 0);
  // CFB with the block size as feedback size (the library's default) is
  // full-block CFB; as a stream mode it needs no padding.
  CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(key, key_length, iv, iv_length);
  CryptoPP::StringSource source(
      input.data(), input.size(), true,
      new CryptoPP::StreamTransformationFilter(
          cipher, new CryptoPP::ArraySink(output->data(), output->size()),
          CryptoPP::StreamTransformationFilter::NO_PADDING));
}

void DecryptSkinArchive(const uint8_t* bytes, uint32_t length, ByteBuffer& buffer) {
  if (bytes == nullptr || length == 0) return;
  uint8_t key[32];
  uint8_t iv[16];
  BuildSkinKey(key, iv);
  std::vector<uint8_t> input(bytes, bytes + length);
  std::vector<uint8_t> output;
  try {
    DecipherAes256Cfb(key, sizeof(key), iv, sizeof(iv), input, &output);
  } catch (const CryptoPP::Exception& e) {
    SecureZeroMemory(key, sizeof(key));
    SecureZeroMemory(iv, sizeof(iv));
    std::fprintf(stderr, "%s\nError decrypting\n", e.what());
    std::fflush(stderr);
    // A C++ exception cannot reach the process's unhandled-exception filter
    // with this runtime; a system exception can, and ends the process with a
    // crash dump as an unhandled error should.
    RaiseException(kSkinDecryptFailure, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return;
  }
  SecureZeroMemory(key, sizeof(key));
  SecureZeroMemory(iv, sizeof(iv));
  if (!output.empty()) buffer.Append(output.data(), static_cast<uint32_t>(output.size()));
}
