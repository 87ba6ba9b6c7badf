/*
 * Checks where DRXFileUtil puts its files and how it protects their content. The path functions
 * build on one hidden data folder, which is created on demand and has numbered substitutes when
 * its name is taken. Serialize and DeSerialize work on such paths either plainly or sealed: a
 * sealed file is the MD5 of the content followed by the encrypted content, under a key derived
 * from a build setting. Reading undoes the encryption and then compares the digest, and a refusal
 * at either step leaves the caller's string alone. Each test runs in its own home folder, as the
 * paths depend on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"

namespace {

// The setting whose text yields the file key. Tests override it to seal under another key or to
// leave no usable one.
constexpr const char* kFileKeyTextSetting = "imServerSets.local.drxFileKeyText";

class DRXFileUtilTest : public ::testing::Test {
 protected:
  // The build settings are shared by the process, so an overridden key text must not reach the
  // next test.
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }

  static std::string Documents() { return plat::AppPaths::documents(); }
  static void WritePlainFile(const std::string& path, const std::string& bytes = "x") {
    ASSERT_TRUE(plat::FileManager::writeAtomically(path, bytes));
  }
  static std::string Read(const std::string& path) {
    // A missing file reads as an empty string, so use this only where the file is known to exist.
    return plat::FileManager::contentsOfFile(path).value_or("");
  }

  plat::ScopedTestHome home_;
};

TEST_F(DRXFileUtilTest, DataFolderIsCreatedInDocuments) {
  const std::string path = DRXFileUtil::GetSDKDataPath();
  EXPECT_EQ(path, Documents() + "/.SDKDataDir");
  EXPECT_TRUE(plat::FileManager::isDirectory(path));
  // The second call meets the folder made by the first and must answer with it, not with a
  // numbered variant.
  EXPECT_EQ(DRXFileUtil::GetSDKDataPath(), path);
}

TEST_F(DRXFileUtilTest, FolderNameTakenByAPlainFileFallsBackToTheNumberedVariants) {
  WritePlainFile(Documents() + "/.SDKDataDir");
  EXPECT_EQ(DRXFileUtil::GetSDKDataPath(), Documents() + "/.SDKDataDir_0");
  // The search goes in order and stops at the first usable folder, so a blocked _1 does not matter
  // while _0 exists.
  WritePlainFile(Documents() + "/.SDKDataDir_1");
  EXPECT_EQ(DRXFileUtil::GetSDKDataPath(), Documents() + "/.SDKDataDir_0") << "an existing folder";

  // The plain name and _0 to _8 all taken: the documents folder itself.
  ASSERT_TRUE(plat::FileManager::removeItem(Documents() + "/.SDKDataDir_0"));
  // The first call had made _0 a folder, so it is removed and replaced by a file. _1 is blocked
  // already, which is why the loop begins at 2.
  WritePlainFile(Documents() + "/.SDKDataDir_0");
  for (int i = 2; i <= 8; ++i) WritePlainFile(Documents() + "/.SDKDataDir_" + std::to_string(i));
  EXPECT_EQ(DRXFileUtil::GetSDKDataPath(), Documents());
  // The search ends at _8 and must not try a further number.
  EXPECT_FALSE(plat::FileManager::fileExists(Documents() + "/.SDKDataDir_9"));
}

TEST_F(DRXFileUtilTest, FolderThatCannotBeCreatedIsLoggedAndPassedOver) {
  // A plain file in place of Documents makes every candidate fail.
  const std::string documents = Documents();
  ASSERT_TRUE(plat::FileManager::removeItem(documents));
  WritePlainFile(documents);
  DrxLogCapture log;
  EXPECT_EQ(DRXFileUtil::GetSDKDataPath(), documents);
  const auto lines = log.lines();
  // One line for the plain name and nine for _0 to _8.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].level, 2);
  EXPECT_EQ(lines[0].text.rfind("error creating dir:" + documents + "/.SDKDataDir, code=", 0), 0u)
      << lines[0].text;
  // The logged code has to be that of the failure, so zero would mean it was lost or read too
  // late.
  EXPECT_NE(lines[0].text, "error creating dir:" + documents + "/.SDKDataDir, code=0");
  EXPECT_EQ(lines[9].text.rfind("error creating dir:" + documents + "/.SDKDataDir_8, code=", 0), 0u);
}

TEST_F(DRXFileUtilTest, FileNamesOfTheTransport) {
  const std::string data = Documents() + "/.SDKDataDir/";
  EXPECT_EQ(DRXFileUtil::GetAuthUinsPath(), data + ".DRXAuthUinsV1.dat");
  EXPECT_EQ(DRXFileUtil::GetServerTimeDiffPath(), data + ".DRXServerTimeDiffV2.dat");
  EXPECT_EQ(DRXFileUtil::GetBackupPath(), data + ".DRXBackup.dat");
  EXPECT_EQ(DRXFileUtil::GetSrvlstHttpPath("46000"), data + ".DRXSrvlstHttpV8_46000.dat");
  EXPECT_EQ(DRXFileUtil::GetSrvlstTablePath("46000"), data + ".DRXSrvlstTableV5_46000.dat");
  EXPECT_EQ(DRXFileUtil::GetConnModePath("46000"), data + ".DRXConnModeV1_46000.dat");
  EXPECT_EQ(DRXFileUtil::GetSSIDListPath(), data + ".DRXSSIDLst.plist");
  EXPECT_EQ(DRXFileUtil::GetDecPackReportPath(), data + ".DRXDecPackReport.plist");
  EXPECT_EQ(DRXFileUtil::GetNetTestWhiteListPath(), data + ".DRXNetTestWhileList.dat");
  EXPECT_EQ(DRXFileUtil::GetConnReportPath(), data + ".connreport");
  EXPECT_EQ(DRXFileUtil::GetSsoConfigPath(), Documents() + "/sso_config.txt");
  // A network name cannot lead out of the data folder.
  EXPECT_EQ(DRXFileUtil::GetSrvlstTablePath("../../x"), data + ".DRXSrvlstTableV5_.._.._x.dat");
}

TEST_F(DRXFileUtilTest, PlainFilesRoundTripAndMissingOrEmptyOnesFail) {
  const std::string path = DRXFileUtil::GetConnReportPath();
  std::string content = "kept";
  EXPECT_FALSE(DRXFileUtil::DeSerialize(path, false, &content));
  // A failed read keeps the caller's old content, so a default can be put there beforehand.
  EXPECT_EQ(content, "kept");
  // The explicit length is needed because the text holds a zero byte, at which a plain literal
  // would end. The file must keep all three bytes.
  DRXFileUtil::Serialize(path, std::string("a\0b", 3), false);
  EXPECT_EQ(Read(path), std::string("a\0b", 3));
  ASSERT_TRUE(DRXFileUtil::DeSerialize(path, false, &content));
  EXPECT_EQ(content, std::string("a\0b", 3));
  // An empty file is written but counts as a failure when read, so callers cannot store an empty
  // value this way.
  DRXFileUtil::Serialize(path, "", false);
  EXPECT_FALSE(DRXFileUtil::DeSerialize(path, false, &content));
  EXPECT_FALSE(DRXFileUtil::DeSerialize(path, true, &content));
}

TEST_F(DRXFileUtilTest, SealedFileIsTheDigestFollowedByTheContentEncryptedUnderTheFileKey) {
  const std::string path = DRXFileUtil::GetServerTimeDiffPath();
  const std::string content = "server time difference: -42";
  DRXFileUtil::Serialize(path, content, true);
  const std::string file = Read(path);
  // The first 16 bytes are the digest of the plain content, stored unencrypted; all the rest is
  // cipher text.
  ASSERT_EQ(file.size(), 16u + imcore::SsoListCipher::EncryptedLength(content.size()));
  const auto digest = plat::Crypto::md5(content);
  EXPECT_EQ(file.substr(0, 16), std::string(digest.begin(), digest.end()));

  // The file key is the MD5 of the setting's text.
  const auto key = plat::Crypto::md5(plat::BuildSettings::shared().string(kFileKeyTextSetting));
  std::string plain;
  // The file is opened here with the cipher directly, without DeSerialize, so an error made alike
  // in writing and reading would still be found.
  ASSERT_TRUE(imcore::SsoListCipher::Instance().Decrypt(file.data() + 16, file.size() - 16,
                                                        key.data(), &plain));
  EXPECT_EQ(plain, content);

  DrxLogCapture log;
  std::string read;
  ASSERT_TRUE(DRXFileUtil::DeSerialize(path, true, &read));
  EXPECT_EQ(read, content);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0].text, "file name:" + path);
  EXPECT_EQ(log.lines()[0].level, 5);

  // Read plain, the same file is its raw bytes.
  ASSERT_TRUE(DRXFileUtil::DeSerialize(path, false, &read));
  EXPECT_EQ(read, file);
}

TEST_F(DRXFileUtilTest, DamagedSealedFilesAreRefusedWithTheirReason) {
  const std::string path = DRXFileUtil::GetSrvlstHttpPath("wifi");
  // The content is long enough to give a cipher text of several blocks, which the cuts and changes
  // below need.
  DRXFileUtil::Serialize(path, "a list of servers that is long enough", true);
  const std::string good = Read(path);

  // The reason depends on the step that fails. Files without any cipher text are refused silently,
  // a cut or changed cipher text fails to decrypt, and a changed digest is noticed only after the
  // decryption has succeeded.
  const struct {
    const char* name;
    std::string bytes;
    const char* line;  // null: refused without a log line
  } cases[] = {
      {"exactly the digest", good.substr(0, 16), nullptr},
      {"one byte", good.substr(0, 1), nullptr},
      {"cut inside the cipher text", good.substr(0, good.size() - 3), "decryption failed"},
      {"digest changed", std::string(1, char(good[0] ^ 0x01)) + good.substr(1),
       "decryption fail:sig error"},
      {"last cipher byte changed", good.substr(0, good.size() - 1) + char(good.back() ^ 0x80),
       "decryption failed"},
  };
  for (const auto& c : cases) {
    WritePlainFile(path, c.bytes);
    DrxLogCapture log;
    std::string content = "untouched";
    EXPECT_FALSE(DRXFileUtil::DeSerialize(path, true, &content)) << c.name;
    EXPECT_EQ(content, "untouched") << c.name;
    // Both messages are checked in each case, so the wrong reason fails as well as a missing one.
    // A null line means that neither may appear.
    EXPECT_EQ(log.contains("decryption failed"), c.line && std::string(c.line) == "decryption failed")
        << c.name;
    EXPECT_EQ(log.contains("decryption fail:sig error"),
              c.line && std::string(c.line) == "decryption fail:sig error")
        << c.name;
    for (const auto& line : log.lines()) {
      if (line.text.rfind("decryption", 0) == 0) {
        EXPECT_EQ(line.level, 2);
      }
    }
  }

  // Every single flipped byte after the digest is refused.
  for (size_t i = 16; i < good.size(); ++i) {
    // Each round starts from the good file again, so exactly one byte differs. Only the refusal is
    // checked here, not which step noticed it.
    std::string flipped = good;
    flipped[i] = char(flipped[i] ^ 0x10);
    WritePlainFile(path, flipped);
    std::string content;
    EXPECT_FALSE(DRXFileUtil::DeSerialize(path, true, &content)) << "byte " << i;
  }
}

TEST_F(DRXFileUtilTest, FileSealedUnderAnotherTextIsRefused) {
  const std::string path = DRXFileUtil::GetSrvlstTablePath("46000");
  DRXFileUtil::Serialize(path, "table", true);
  // The new text has a valid form, so a key is derived from it and the refusal comes from the
  // mismatch, not from a missing key.
  plat::BuildSettings::shared().overrideForTesting(kFileKeyTextSetting,
                                                   "00000000-1111-2222-3333-444444444444");
  DrxLogCapture log;
  std::string content;
  EXPECT_FALSE(DRXFileUtil::DeSerialize(path, true, &content));
  // Either check may be the one that stops a wrong key, so both messages are accepted.
  EXPECT_TRUE(log.contains("decryption failed") || log.contains("decryption fail:sig error"));
}

TEST_F(DRXFileUtilTest, WithoutAValidFileKeyTextNothingIsSealedOrRead) {
  const std::string path = DRXFileUtil::GetServerTimeDiffPath();
  // Written while the setting is still valid, this file shows at the end whether a later call has
  // touched it.
  DRXFileUtil::Serialize(path, "before", true);
  // The texts are empty, in lower case, without dashes, and one character short. None of them may
  // lead to a key.
  for (const char* text : {"", "1f12941f-56db-482f-a4a2-4bc6195b8562",
                           "1F12941F56DB482FA4A24BC6195B8562", "1F12941F-56DB-482F-A4A2-4BC6195B856"}) {
    plat::BuildSettings::shared().overrideForTesting(kFileKeyTextSetting, text);
    // Serialize reports nothing to its caller here; that it wrote nothing is seen only from the
    // content read at the end.
    DRXFileUtil::Serialize(path, "after", true);
    std::string content;
    EXPECT_FALSE(DRXFileUtil::DeSerialize(path, true, &content)) << text;
  }
  // The valid text has to be back before the last read, or that read would fail for want of a key
  // and say nothing about the file.
  plat::BuildSettings::shared().resetForTesting();
  std::string content;
  ASSERT_TRUE(DRXFileUtil::DeSerialize(path, true, &content));
  EXPECT_EQ(content, "before") << "no write happened without a key";
}

}  // namespace
