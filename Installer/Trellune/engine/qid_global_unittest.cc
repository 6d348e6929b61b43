/*
 * Checks that CQidGlobal fills "InstallPath" and "Qid" from the "Globals" section of an ini file
 * written into a temporary folder. Each test works on its own SettingsStore, not the process-wide
 * one. The fixture points "UserDataFilePath" at that file and seeds the clear-text defaults.
 * Expected enciphered channels come from a vector table made outside this code, so the cipher is
 * checked against an independent result rather than against itself.
 */
#include "engine/qid_global.h"

#include <gtest/gtest.h>

#include "engine/settings_store.h"
#include "engine/testing/test_support.h"
#include "report/payload_crypto.h"
#include "report/payload_crypto_vectors.h"

namespace {

using testing_support::ScopedTempFolder;
using testing_support::WriteFileBytes;

// The channel "pggf" as the build machine's openssl enciphers it.
std::wstring OpensslDefaultChannel() {
  // Only the channel pair with plaintext "pggf" is wanted. The base64 text is widened one char per
  // wchar_t, which matches how DefaultChannel widens ASCII.
  for (const OpensslCipherVector& v : kOpensslCipherVectors) {
    if (v.pair == CipherPair::kCHANNEL && v.plaintext == "pggf") {
      std::string text = v.base64_ciphertext;
      return std::wstring(text.begin(), text.end());
    }
  }
  // An empty result means the table has no such vector. Only the first test asserts against this;
  // the others would then expect an empty channel.
  return std::wstring();
}

class QidGlobalTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    ASSERT_TRUE(other_install_.valid());
    // The path is only named here, not written: the no-file test depends on the file being absent
    // until WriteIni runs.
    ini_ = folder_.path() + L"\\PomerixUser.ini";
    store_.Set(L"UserDataFilePath", ini_);
    store_.Set(L"InstallPath", kDefaultInstall);
    store_.Set(L"Qid", L"pggf");
  }

  void WriteIni(const std::string& contents) { ASSERT_TRUE(WriteFileBytes(ini_, contents)); }

  std::string OtherInstallNarrow() const {
    return std::string(other_install_.path().begin(), other_install_.path().end());
  }

  static constexpr const wchar_t* kDefaultInstall = L"C:\\Program Files\\Pomerix";
  ScopedTempFolder folder_{L"qid test"};
  ScopedTempFolder other_install_{L"qid other install"};
  std::wstring ini_;
  SettingsStore store_;
};

TEST_F(QidGlobalTest, DefaultChannelMatchesIndependentCipher) {
  const std::wstring expected = OpensslDefaultChannel();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, CQidGlobal::DefaultChannel());
}

TEST_F(QidGlobalTest, NoSettingsFileKeepsDefaultsAndEnciphersDefaultChannel) {
  CQidGlobal::LoadInto(store_);
  EXPECT_EQ(kDefaultInstall, store_.Get(L"InstallPath"));
  EXPECT_EQ(OpensslDefaultChannel(), store_.Get(L"Qid"));
}

TEST_F(QidGlobalTest, SettingsFileCases) {
  const std::wstring default_channel = OpensslDefaultChannel();
  struct Case {
    const char* name;
    std::string ini;
    std::wstring install_path;
    std::wstring qid;
  } cases[] = {
      {"empty Spreader", "[Globals]\r\nSpreader=\r\n", kDefaultInstall, default_channel},
      {"no Globals section", "[Other]\r\nSpreader=abc\r\n", kDefaultInstall, default_channel},
      {"Spreader kept as read", "[Globals]\r\nSpreader=AbC+/xyz==\r\n", kDefaultInstall,
       L"AbC+/xyz=="},
      {"foreign existing InstallPath",
       "[Globals]\r\nInstallPath=" + OtherInstallNarrow() + "\r\nSpreader=q1\r\n",
       other_install_.path(), L"q1"},
      {"InstallPath that does not exist",
       "[Globals]\r\nInstallPath=C:\\no such folder\\Pomerix\r\n", kDefaultInstall,
       default_channel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    // LoadInto overwrote both keys in the previous case, so each case starts again from the
    // defaults.
    store_.Set(L"InstallPath", kDefaultInstall);
    store_.Set(L"Qid", L"pggf");
    CQidGlobal::LoadInto(store_);
    EXPECT_EQ(c.install_path, store_.Get(L"InstallPath"));
    EXPECT_EQ(c.qid, store_.Get(L"Qid"));
  }
}

// A value longer than any path the installer writes is refused whole: read
// into 260 characters it would be cut, and the cut prefix, here an existing
// folder, would become the folder the uninstall removes.
TEST_F(QidGlobalTest, OverlongInstallPathIsRefusedNotCut) {
  // With folder length s, the prefix is s + 1 + (MAX_PATH - 2 - s) = 259 characters. That is the
  // most a 260-character buffer holds.
  const std::wstring prefix =
      folder_.path() + L"\\" + std::wstring(MAX_PATH - 2 - folder_.path().size(), L'd');
  ASSERT_EQ(static_cast<size_t>(MAX_PATH - 1), prefix.size());
  // A directory path of 259 characters is longer than CreateDirectoryW takes without the "\\?\"
  // prefix.
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + prefix).c_str(), nullptr));
  // 259 + 1 + 40 = 300 characters. Only the first 259 of them name the existing folder.
  const std::wstring value = prefix + L"\\" + std::wstring(300 - MAX_PATH, L'e');
  ASSERT_EQ(300u, value.size());
  WriteIni("[Globals]\r\nInstallPath=" + std::string(value.begin(), value.end()) + "\r\n");
  CQidGlobal::LoadInto(store_);
  EXPECT_EQ(kDefaultInstall, store_.Get(L"InstallPath"));
}

// The stored form round-trips through the report's decipher.
TEST_F(QidGlobalTest, DefaultChannelDeciphersToPggf) {
  const std::wstring wide = CQidGlobal::DefaultChannel();
  // The deciphering works on narrow text, so the ASCII base64 is narrowed char by char.
  EXPECT_EQ("pggf", DecryptChannel(std::string(wide.begin(), wide.end())));
}

}  // namespace
