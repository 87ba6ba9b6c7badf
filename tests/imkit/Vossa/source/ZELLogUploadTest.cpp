// The log upload: its pieces against vectors worked out outside the code,
// and whole uploads into the access point's log store.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/ZELLogUpload.h"
#include "platform/FileManager.h"
#include "tests/imkit/Vossa/source/VossaWireSupport.h"

namespace {

TEST(LogUploadPieces, NameAddressSigningAndAuthorization) {
  ZELLogUploadSettings settings;
  settings.appId = "10012345";
  settings.accessKeyId = "TAVKkey";
  settings.secretKey = "secret-of-the-store";
  settings.fileEndpoint = "http://files.example";
  EXPECT_EQ(ZELLogUpload::objectName("t", "20160526", 12345), "t_20160526_12345.lz4");
  EXPECT_EQ(ZELLogUpload::objectName(std::string(200, 'a'), "20160526", 1).size(), 124u);
  EXPECT_EQ(ZELLogUpload::objectUrl(settings, "t_20160526_12345.lz4"),
            "http://files.example/files/v1/10012345/sdklog/vossa/t_20160526_12345.lz4");
  const std::string signing = ZELLogUpload::signingString(settings, 1464220800);
  EXPECT_EQ(signing, "a=10012345&k=TAVKkey&e=1464220860&t=1464220800&r=0&f=&b=sdklog");
  // HMAC-SHA1 of the signing string under the secret, in base64, worked out
  // with another implementation.
  EXPECT_EQ(ZELLogUpload::authorization(settings.secretKey, signing),
            "zDvwQL0oIWJ1KaiLssRVaTeLc2c=" + signing);
  EXPECT_EQ(ZELLogUpload::contentType(), "multipart/form-data; boundary=8468203121");
  static const char kBody[] =
      "--8468203121\r\n"
      "Content-Disposition: form-data; name=\"op\"\r\n"
      "\r\n"
      "upload\r\n"
      "--8468203121\r\n"
      "Content-Disposition: form-data; name=\"filecontent\"\r\n"
      "\r\n"
      "G\0Z\r\n"
      "--8468203121--\r\n";
  EXPECT_EQ(ZELLogUpload::multipartBody(std::string("G\0Z", 3)),
            std::string(kBody, sizeof kBody - 1));
}

TEST(LogUploadPieces, TheDateIsTheEightDigitsBeforeTheLastDot) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/logs/vossa_20160526.log", "20160526"},
      {"/logs.d/t_20160526.log", "20160526"},
      {"20160526.log", "20160526"},
      {"/logs/vossa_2016052.log", std::nullopt},
      {"/logs/vossa_2016o526.log", std::nullopt},
      {"/logs/vossa_20160526", std::nullopt},
      {"0526.log", std::nullopt},
  };
  for (const auto& [path, date] : cases) EXPECT_EQ(ZELLogUpload::dateOfPath(path), date) << path;
}

TEST(LogUploadPieces, TemporaryFilesOfOneSecondDiffer) {
  EXPECT_NE(ZELLogUpload::tempPath("/logs/", 1464220800),
            ZELLogUpload::tempPath("/logs/", 1464220800));
  EXPECT_EQ(ZELLogUpload::tempPath("/logs/", 1464220800).rfind("/logs/1464220800_", 0), 0u);
}

class LogUpload : public vossatest::PublicWire {
 protected:
  void SetUp() override {
    vossatest::PublicWire::SetUp();
    StartKit(false);
    im().user()->tinyId = 12345;
    ASSERT_TRUE(plat::FileManager::createDirectory(im().getLogPath(), true));
  }
  std::string WriteLog(const std::string& name, const std::string& content) {
    const std::string path = im().getLogPath() + name;
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, std::string_view(content)));
    return path;
  }
  std::optional<testnet::LogStoreUpload> UploadOf(const std::string& path) {
    plat::ConsoleLog::Capture console;
    im().uploadLogFile(path, "t");
    if (!PumpUntil([&] { return !server.logUploads().empty(); })) return std::nullopt;
    EXPECT_TRUE(WaitForConsole(console, "[Vossa]upload log result: resp=status 200 error=(null)"));
    return server.logUploads().back();
  }
  // Lines of `size` bytes, each naming its own offset.
  static std::string Numbered(size_t size) {
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
      char line[16];
      std::snprintf(line, sizeof line, "%010zu\n", out.size());
      out += line;
    }
    out.resize(size);
    return out;
  }
  // Temporary files left in the log folder.
  size_t Leftovers() {
    size_t n = 0;
    for (const std::string& name :
         plat::FileManager::contentsOfDirectory(im().getLogPath()).value_or(std::vector<std::string>())) {
      n += name.find("_tmp.gz") != std::string::npos ? 1 : 0;
    }
    return n;
  }
};

TEST_F(LogUpload, TheStoreGetsTheSignedGzippedFile) {
  const std::string path = WriteLog("t_20160526.log", "hello log\n");
  const auto upload = UploadOf(path);
  ASSERT_TRUE(upload);
  EXPECT_TRUE(upload->accepted) << upload->refusal;
  EXPECT_EQ(upload->path, "/files/v1/10012345/sdklog/vossa/t_20160526_12345.lz4");
  EXPECT_EQ(upload->objectName, "t_20160526_12345.lz4");
  EXPECT_EQ(upload->contentType, "multipart/form-data; boundary=8468203121");
  EXPECT_EQ(upload->op, "upload");
  EXPECT_EQ(upload->fileContent, "hello log\n");
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          plat::Clock::current().wallNow().time_since_epoch())
                          .count();
  EXPECT_EQ(upload->signing, "a=10012345&k=TAVK3f9Qm2Lx7Rb5Wc8Zn1Hd4Jk6Pt0Vy2Se&e=" +
                                 std::to_string(now + 60) + "&t=" + std::to_string(now) +
                                 "&r=0&f=&b=sdklog");
  EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(LogUpload, AtMostTheLastTenMebibytesGo) {
  const size_t tenMiB = 10485760;
  const std::string big = Numbered(12 * 1024 * 1024);
  const auto tail = UploadOf(WriteLog("t_20160526.log", big));
  ASSERT_TRUE(tail);
  EXPECT_TRUE(tail->accepted) << tail->refusal;
  ASSERT_EQ(tail->fileContent.size(), tenMiB);
  EXPECT_TRUE(tail->fileContent == big.substr(big.size() - tenMiB));

  const std::string exact = Numbered(tenMiB);
  const auto whole = UploadOf(WriteLog("t_20160527.log", exact));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->fileContent == exact);
  EXPECT_EQ(whole->objectName, "t_20160527_12345.lz4");
}

TEST_F(LogUpload, UnreadableFilesAreLoggedAndSendNothing) {
  const struct {
    std::string path;
    const char* line;
  } cases[] = {
      {WriteLog("t_20160526.log", ""), "[Vossa]compress failed:"},
      {im().getLogPath() + "t_20160101.log", "[Vossa]getFileContent failed:"},
  };
  for (const auto& c : cases) {
    plat::ConsoleLog::Capture console;
    im().uploadLogFile(c.path, "t");
    EXPECT_TRUE(WaitForConsole(console, c.line + c.path)) << c.path;
    EXPECT_FALSE(console.contains("[Vossa]upload log: filename=" + c.path));
  }
  Advance(1);
  EXPECT_TRUE(server.logUploads().empty());
  EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(LogUpload, WithoutAnIdentifierOrATagNothingHappensAndNothingIsLogged) {
  const std::string path = WriteLog("t_20160526.log", "x");
  plat::ConsoleLog::Capture console;
  im().uploadLogFile(path, "");
  im().uploadLogFile("", "t");
  im().userConfig()->currentUser.reset();
  im().uploadLogFile(path, "t");
  Advance(1);
  EXPECT_TRUE(console.messages().empty());
  EXPECT_TRUE(server.logUploads().empty());
}

TEST_F(LogUpload, ATagOrDateThatCannotNameAnObjectIsRefused) {
  const std::string path = WriteLog("t_2016052x.log", "x");
  plat::ConsoleLog::Capture console;
  im().uploadLogFile(path, "t");
  im().uploadLogFile(WriteLog("t_20160526.log", "x"), "a/b");
  Advance(1);
  EXPECT_TRUE(console.contains("[Vossa]upload log refused: no date or a bad tag:" + path));
  EXPECT_FALSE(console.contains("[Vossa]upload log: filename=" + path));
  EXPECT_TRUE(server.logUploads().empty());
}

TEST_F(LogUpload, TheStoreRefusesAWrongSignature) {
  plat::BuildSettings::shared().overrideForTesting("im.logUpload.secretKey", "not-the-stores");
  plat::ConsoleLog::Capture console;
  im().uploadLogFile(WriteLog("t_20160526.log", "x"), "t");
  ASSERT_TRUE(PumpUntil([&] { return !server.logUploads().empty(); }));
  EXPECT_FALSE(server.logUploads()[0].accepted);
  EXPECT_EQ(server.logUploads()[0].refusal, "signature does not match");
  EXPECT_TRUE(WaitForConsole(console, "[Vossa]upload log result: resp=status 403 error=(null)"));
  for (const std::string& m : console.messages()) {
    EXPECT_EQ(m.find("not-the-stores"), std::string::npos) << "the secret is never logged";
  }
}

}  // namespace
