// Skin loading: the cipher against the NIST vectors, the enciphered resource
// against the archive the zip tool wrote, and the skin's layouts against the
// names and kinds the wizard looks up.
#include "wizard/skin_loader.h"

#include <windows.h>

#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/byte_buffer.h"
#include "toolkit/check_box_ui.h"
#include "toolkit/dialog_builder.h"
#include "toolkit/horizontal_layout_ui.h"
#include "toolkit/label_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/tab_layout_ui.h"

namespace {

// Reads the text two hex digits at a time, so "0a1" gives {0x0a} and a trailing odd digit is
// dropped; std::stoi throws on a pair that is not hex.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Reads from the test program's own module; an absent resource gives an empty string, which the
// tests then catch through their size checks.
std::string ResourceBytes(const wchar_t* name, const wchar_t* type) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return std::string();
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(bytes, SizeofResource(module, found));
}

// NIST SP 800-38A, F.3.17/F.3.18: CFB128-AES256.
const char kNistKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kNistCipher[] =
    "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
    "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471";

TEST(SkinCipher, DeciphersNistCfb128Aes256Vectors) {
  std::vector<uint8_t> key = FromHex(kNistKey), iv = FromHex(kNistIv);
  std::vector<uint8_t> plain = FromHex(kNistPlain), cipher = FromHex(kNistCipher);
  struct Case {
    // With 64 bytes in all, 64 is the four whole blocks, 16 is one block, 21 is one block plus
    // five bytes of the second, and 1 is a single byte, so partial final blocks are checked too.
    size_t length;  // a prefix: CFB needs no whole blocks
  } cases[] = {{64}, {16}, {21}, {1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> input(cipher.begin(), cipher.begin() + c.length);
    std::vector<uint8_t> output;
    DecipherAes256Cfb(key.data(), key.size(), iv.data(), iv.size(), input, &output);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + c.length), output) << c.length;
  }
}

// 31 bytes is not a valid AES key length, so the cipher's constructor throws, and
// DecipherAes256Cfb lets the exception through uncaught.
TEST(SkinCipher, WrongKeyLengthIsALibraryError) {
  std::vector<uint8_t> key(31, 1), iv(16, 2), input(16, 3), output;
  EXPECT_THROW(DecipherAes256Cfb(key.data(), key.size(), iv.data(), iv.size(), input, &output),
               CryptoPP::Exception);
}

// The plain copy must begin with the ZIP local-header signature. Equal sizes show the cipher adds
// no padding, and the inequality shows the stored form really is enciphered.
TEST(SkinArchive, ResourceDeciphersToTheArchiveTheZipToolWrote) {
  std::string plain = ResourceBytes(L"SKIN_PLAIN", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  ASSERT_GT(plain.size(), 4u);
  ASSERT_EQ(0, plain.compare(0, 4, "PK\x03\x04"));
  std::string enciphered = ResourceBytes(L"IDR_ZIPRES", L"ZIPRES");
  ASSERT_EQ(plain.size(), enciphered.size());
  EXPECT_NE(plain, enciphered);

  ByteBuffer buffer;
  LoadSkinArchive(L"IDR_ZIPRES", L"ZIPRES", buffer);
  ASSERT_EQ(plain.size(), buffer.size());
  EXPECT_EQ(plain, std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

// Records each language the resource is stored under; returning TRUE lets the enumeration go on to
// the next one.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// Stored once, under Chinese (Simplified, PRC) and no other language.
TEST(SkinArchive, ResourceIsStoredUnderChineseSimplified) {
  std::vector<WORD> languages;
  EnumResourceLanguagesW(GetModuleHandleW(nullptr), L"ZIPRES", L"IDR_ZIPRES", AddLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(std::vector<WORD>{MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)}, languages);
}

// A missing resource must leave a fresh buffer with no data at all. Null bytes with a non-zero
// length, and a real byte with length 0, both return before any deciphering.
TEST(SkinArchive, MissingResourceOrEmptyInputLeavesBufferEmpty) {
  ByteBuffer buffer;
  LoadSkinArchive(L"IDR_NOSUCH", L"ZIPRES", buffer);
  EXPECT_EQ(0u, buffer.size());
  EXPECT_EQ(nullptr, buffer.data());
  const uint8_t byte = 7;
  DecryptSkinArchive(nullptr, 16, buffer);
  DecryptSkinArchive(&byte, 0, buffer);
  EXPECT_EQ(0u, buffer.size());
}

// Builds every page as the wizard does and checks the names it looks up.
class PageFactory : public IDialogBuilderCallback {
 public:
  // Answers only the three page names, recording them in the order the builder asks for them, and
  // gives each an empty horizontal layout in place of the real page. Every other name gets null.
  CControlUI* CreateControl(const wchar_t* name) override {
    std::wstring n(name);
    if (n != L"WelcomeWidget" && n != L"ProgressWidget" && n != L"CompleteWidget") return nullptr;
    made.push_back(n);
    return new CHorizontalLayoutUI();
  }
  std::vector<std::wstring> made;
};

TEST(SkinArchive, LoadedSkinHoldsTheLayoutsAndNamesTheWizardNeeds) {
  static ByteBuffer archive;  // the toolkit reads from it for the rest of the run
  LoadSkinInto(archive);
  // A non-empty archive shows that the resource was found and deciphered; the type and folder
  // checks then follow the steps LoadSkinInto takes.
  ASSERT_GT(archive.size(), 0u);
  EXPECT_EQ(UILIB_RESOURCETYPE::UILIB_ZIPMEMORY, CResourceSource::GetResourceType());
  const std::wstring& folder = CResourceSource::GetResourcePath();
  // 18 is the length of "\..\skin\Sweepora\", so this compares the path's tail, whatever the
  // module folder before it is.
  EXPECT_EQ(L"\\..\\skin\\Sweepora\\", folder.substr(folder.size() - 18));
  // Default attributes for "Button" exist only if "res.xml" was read out of the deciphered
  // archive.
  EXPECT_NE(nullptr, CResourceManager::GetInstance()->GetDefaultAttributes(L"Button"));

  CPaintManagerUI pm;
  PageFactory factory;
  CDialogBuilder builder;
  // Builds the main window's layout the way the wizard does, so the factory sees each page
  // placeholder in document order.
  CControlUI* root = builder.Create(L"DlgMain.xml", &factory, &pm);
  ASSERT_NE(nullptr, root);
  pm.AttachDialog(root);
  EXPECT_EQ((std::vector<std::wstring>{L"WelcomeWidget", L"ProgressWidget", L"CompleteWidget"}),
            factory.made);
  EXPECT_EQ(600, pm.GetInitSize().cx);  // DlgMain.xml declares 600x420
  auto* tab = dynamic_cast<CTabLayoutUI*>(pm.FindControl(L"stepTabLayout"));
  ASSERT_NE(nullptr, tab);
  ASSERT_EQ(3, tab->GetCount());

  // Fills each tab page with its own layout, as each widget's DoInit does, so that the lookups
  // below can find controls across all three pages through one manager.
  const wchar_t* pages[] = {L"Welcome.xml", L"Progress.xml", L"Complete.xml"};
  for (int i = 0; i < 3; ++i) {
    auto* page = dynamic_cast<CContainerUI*>(tab->GetItemAt(i));
    ASSERT_NE(nullptr, page);
    CDialogBuilder page_builder;
    CControlUI* content = page_builder.Create(pages[i], nullptr, &pm);
    ASSERT_NE(nullptr, content) << pages[i];
    page->Add(content);
  }
  for (const wchar_t* name : {L"layoutWelcomeBg", L"layoutProgressBg", L"layoutCompleteBg",
                              L"btnMin", L"btnClose", L"btnStepInstall", L"btnInstallComplete"}) {
    EXPECT_NE(nullptr, pm.FindControl(name)) << name;
  }
  EXPECT_NE(nullptr, dynamic_cast<CCheckBoxUI*>(pm.FindControl(L"checkboxDeleteUserData")));
  EXPECT_NE(nullptr, dynamic_cast<CLabelUI*>(pm.FindControl(L"labInstallingText")));
  EXPECT_NE(nullptr, dynamic_cast<CLabelUI*>(pm.FindControl(L"labInstallingPosText")));
  auto* bar = dynamic_cast<CProgressUI*>(pm.FindControl(L"progInstaingPos"));
  ASSERT_NE(nullptr, bar);
  // The bar's range must take in 0 to 100, so that every percentage SetProgress passes is accepted
  // as the bar's value.
  EXPECT_LE(bar->GetMinValue(), 0);
  EXPECT_GE(bar->GetMaxValue(), 100);
}

}  // namespace
