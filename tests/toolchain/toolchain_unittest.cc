// Facts the system relies on under Wine, and one working call into each
// cross-built dependency.

#include <windows.h>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <openssl/evp.h>
#include <pugixml.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// NIST SP 800-38A, AES-256, first block.
const char kKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kIv[] = "000102030405060708090a0b0c0d0e0f";
const char kPlain[] = "6bc1bee22e409f96e93d7e117393172a";

std::wstring TempDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buf);
  return std::wstring(buf, n);
}

}  // namespace

TEST(Platform, ExecutableFolderIsAbsolute) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(n, 3u);
  std::wstring s(path, n);
  EXPECT_EQ(L':', s[1]);
  EXPECT_NE(std::wstring::npos, s.find(L"toolchain_unittests.exe"));
}

TEST(Platform, RegistryRoundTripUnderCurrentUser) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\PomerixToolchainTest", 0,
                                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  const wchar_t value[] = L"卸载 2.0";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                          sizeof(value)));
  wchar_t read[32] = {};
  DWORD size = sizeof(read);
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"v", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(read), &size));
  RegCloseKey(key);
  EXPECT_EQ(std::wstring(value), std::wstring(read));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PomerixToolchainTest"));
}

TEST(Platform, StdThreadRuns) {
  std::atomic<int> sum{0};
  std::vector<std::thread> threads;
  for (int i = 1; i <= 4; ++i) threads.emplace_back([&sum, i] { sum += i; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(10, sum.load());
}

TEST(Dependencies, OpenSslAes256CbcMatchesNistVector) {
  auto key = FromHex(kKey), iv = FromHex(kIv), plain = FromHex(kPlain);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  ASSERT_EQ(1, EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()));
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::vector<unsigned char> out(32);
  int n = 0, m = 0;
  ASSERT_EQ(1, EVP_EncryptUpdate(ctx.get(), out.data(), &n, plain.data(), int(plain.size())));
  ASSERT_EQ(1, EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &m));
  out.resize(n + m);
  EXPECT_EQ(FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"), out);
}

TEST(Dependencies, CryptoppAes256CfbMatchesNistVector) {
  auto key = FromHex(kKey), iv = FromHex(kIv), plain = FromHex(kPlain);
  CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption enc(key.data(), key.size(), iv.data());
  std::vector<unsigned char> out(plain.size());
  enc.ProcessData(out.data(), plain.data(), plain.size());
  EXPECT_EQ(FromHex("dc7e84bfda79164b7ecd8486985d3860"), out);
}

TEST(Dependencies, JsoncppCompactWrite) {
  Json::Value v;
  v["a"] = "b";
  v["n"] = 1;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  EXPECT_EQ("{\"a\":\"b\",\"n\":1}", Json::writeString(builder, v));
}

TEST(Dependencies, CurlEasyHandleWithHttpsOnly) {
  CURL* curl = curl_easy_init();
  ASSERT_NE(nullptr, curl);
  EXPECT_EQ(CURLE_OK, curl_easy_setopt(curl, CURLOPT_URL, "https://127.0.0.1/"));
  curl_easy_cleanup(curl);
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(nullptr, info);
  EXPECT_STREQ("7.88.1", info->version);
  EXPECT_NE(nullptr, info->ssl_version);
  std::vector<std::string> protocols;
  for (const char* const* p = info->protocols; *p; ++p) protocols.push_back(*p);
  EXPECT_EQ((std::vector<std::string>{"http", "https"}), protocols);
}

TEST(Dependencies, PugixmlParse) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<Window size=\"400,300\"><Label name=\"a\"/></Window>"));
  EXPECT_STREQ("400,300", doc.child("Window").attribute("size").value());
  EXPECT_STREQ("a", doc.child("Window").child("Label").attribute("name").value());
}

TEST(Dependencies, MinizipWritesAndReadsArchive) {
  std::wstring wpath = TempDir() + L"toolchain_test.zip";
  std::string path(wpath.begin(), wpath.end());  // ASCII temp path under Wine
  const std::string body = "hello from the archive";
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(nullptr, zf);
  ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip(zf, "a/b.txt", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION));
  ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, body.data(), unsigned(body.size())));
  zipCloseFileInZip(zf);
  zipClose(zf, nullptr);

  unzFile uf = unzOpen(path.c_str());
  ASSERT_NE(nullptr, uf);
  ASSERT_EQ(UNZ_OK, unzLocateFile(uf, "a/b.txt", 0));
  ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(uf));
  char buf[64] = {};
  int n = unzReadCurrentFile(uf, buf, sizeof(buf));
  unzCloseCurrentFile(uf);
  unzClose(uf);
  DeleteFileW(wpath.c_str());
  EXPECT_EQ(body, std::string(buf, n > 0 ? n : 0));
}
