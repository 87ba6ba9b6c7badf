// The access point's log store: a signed multipart upload is gunzipped and
// kept; a wrong type, signature, path or content is refused and kept as
// refused. Vectors worked out with another implementation of HMAC-SHA1,
// base64 and gzip over the build's "im.logUpload.*" settings.
#include <gtest/gtest.h>
#include <zlib.h>

#include "testnet/imserver/ImServer.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace {

const char* const kSigning =
    "a=10012345&k=TAVK3f9Qm2Lx7Rb5Wc8Zn1Hd4Jk6Pt0Vy2Se&e=1464220860&t=1464220800&r=0&f=&b=sdklog";
const char* const kSignature = "6p+mg823G3okOy9fENDP5o8us44=";
// "hi\n", gzipped.
const std::string kGzip(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\xc8\xe4\x02\x00\x7a\x7a\x6f\xed\x03\x00\x00\x00",
    23);
const char* const kPath = "/files/v1/10012345/sdklog/vossa/t_20160526_12345.lz4";
const char* const kType = "multipart/form-data; boundary=8468203121";

std::string Form(const std::string& content) {
  return "--8468203121\r\nContent-Disposition: form-data; name=\"op\"\r\n\r\nupload\r\n"
         "--8468203121\r\nContent-Disposition: form-data; name=\"filecontent\"\r\n\r\n" +
         content + "\r\n--8468203121--\r\n";
}

// `size` zero bytes, gzipped (a few kilobytes).
std::string GzippedZeros(size_t size) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(size, '\0');
  std::string out(deflateBound(&stream, zeros.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(zeros.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

class LogStore : public ::testing::Test {
 protected:
  void SetUp() override { Restart(testnet::ImServerOptions{}); }
  void Restart(const testnet::ImServerOptions& options) {
    server_.stop();
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
  }
  void TearDown() override { server_.stop(); }
  // The status line of the answer.
  std::string Post(const std::string& path, const std::string& type, const std::string& auth,
                   const std::string& body) {
    auto socket = ssotest::Socket::connect(server_.httpPort());
    if (!socket) return "no connection";
    const std::string headers = "Content-Type: " + type + "\r\nAuthorization: " + auth + "\r\n";
    const auto answer = socket->post(path, body, server_.httpPort(), headers);
    if (!answer) return "no answer";
    return answer->head.substr(0, answer->head.find("\r\n"));
  }
  testnet::ImServer server_;
};

TEST_F(LogStore, ASignedUploadIsKeptGunzipped) {
  EXPECT_EQ(Post(kPath, kType, std::string(kSignature) + kSigning, Form(kGzip)),
            "HTTP/1.1 200 OK");
  const auto uploads = server_.logUploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_TRUE(uploads[0].accepted);
  EXPECT_EQ(uploads[0].objectName, "t_20160526_12345.lz4");
  EXPECT_EQ(uploads[0].op, "upload");
  EXPECT_EQ(uploads[0].fileContent, "hi\n");
  EXPECT_EQ(uploads[0].signing, kSigning);
}

TEST_F(LogStore, RefusalsAreKeptWithTheirReason) {
  const std::string auth = std::string(kSignature) + kSigning;
  std::string tampered = auth;
  tampered.back() = 'c';  // "...b=sdklog" no more
  std::string forged = auth;
  forged[0] = forged[0] == 'A' ? 'B' : 'A';
  const struct {
    std::string path, type, auth, body, status, refusal;
  } cases[] = {
      {kPath, "text/plain", auth, Form(kGzip), "HTTP/1.1 400 Bad Request", "not a multipart form"},
      {kPath, kType, forged, Form(kGzip), "HTTP/1.1 403 Forbidden", "signature does not match"},
      {kPath, kType, tampered, Form(kGzip), "HTTP/1.1 403 Forbidden", "signature does not match"},
      {kPath, kType, "", Form(kGzip), "HTTP/1.1 403 Forbidden", "no signature"},
      {"/files/v1/99999999/sdklog/vossa/t.lz4", kType, auth, Form(kGzip), "HTTP/1.1 404 Not Found",
       "no such object path"},
      {kPath, kType, auth, Form("hi\n"), "HTTP/1.1 400 Bad Request",
       "filecontent is not gzip data"},
      {kPath, kType, auth, "--8468203121\r\nnothing", "HTTP/1.1 400 Bad Request",
       "form does not parse"},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Post(c.path, c.type, c.auth, c.body), c.status) << c.refusal;
    const auto uploads = server_.logUploads();
    ASSERT_EQ(uploads.size(), ++n);
    EXPECT_FALSE(uploads.back().accepted);
    EXPECT_EQ(uploads.back().refusal, c.refusal);
  }
}

TEST_F(LogStore, UploadsOverTheLimitsAreRefusedUnkept) {
  testnet::ImServerOptions options;
  options.maxLogUploadBody = 8192;
  options.maxLogFileSize = 1 << 20;
  Restart(options);
  const std::string auth = std::string(kSignature) + kSigning;
  // A body over its limit is refused before it is read: answered 400, or
  // the connection is reset while the client still sends.
  const std::string refused = Post(kPath, kType, auth, Form(std::string(9000, 'x')));
  EXPECT_TRUE(refused == "HTTP/1.1 400 Bad Request" || refused == "no answer") << refused;
  EXPECT_TRUE(server_.logUploads().empty());
  EXPECT_TRUE(loopbacktest::eventually([&] { return server_.badFrames() == 1; }));
  // A file that unpacks past its limit is refused and kept without it.
  const std::string bomb = GzippedZeros(4 << 20);
  ASSERT_LT(Form(bomb).size(), options.maxLogUploadBody);
  EXPECT_EQ(Post(kPath, kType, auth, Form(bomb)), "HTTP/1.1 413 Payload Too Large");
  auto uploads = server_.logUploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_FALSE(uploads[0].accepted);
  EXPECT_EQ(uploads[0].refusal, "filecontent unpacks to more than 1048576 bytes");
  EXPECT_TRUE(uploads[0].fileContent.empty());
  // One within it is kept.
  EXPECT_EQ(Post(kPath, kType, auth, Form(GzippedZeros(1000))), "HTTP/1.1 200 OK");
  uploads = server_.logUploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[1].fileContent, std::string(1000, '\0'));
}

}  // namespace
