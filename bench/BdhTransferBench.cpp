// The big-data transfer against raw loopback TCP: uploads one file `count`
// times, one after the other, with the transfer manager's uploadFile to the
// loopback big-data server and checks each stored copy's MD5; then copies
// the same bytes as often over one plain TCP connection to the loopback
// speed-test sink, the floor of any upload on this machine. Prints both
// times and their ratio and writes them, one "name=value" a line, to the
// result file.
//
//   bdh_transfer_bench <result file> [count (20)] [bytes (1048576)]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/utils/MD5.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/speedtest/SpeedTestSink.h"

namespace bdhtransferbench {

using Clock = std::chrono::steady_clock;
constexpr auto kUploadLimit = std::chrono::seconds(120);

std::string md5Of(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

// One upload's outcome, waited for with a real-time bound.
class Outcome final : public openbdh::ITransCallback {
 public:
  void onError(int32_t code, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    code_ = code;
    text_ = text;
    done_ = true;
    changed_.notify_all();
  }
  void onSuccess(openbdh::DownloadInfo* info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (info != nullptr) fileId_ = info->file_id;
    done_ = true;
    changed_.notify_all();
  }
  void onProgress(uint32_t) override {}
  // The stored file's id, or empty after a failure (said on stderr).
  std::string wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kUploadLimit, [this] { return done_; })) {
      std::fprintf(stderr, "upload timed out\n");
      return "";
    }
    if (code_ != 0) std::fprintf(stderr, "upload failed: %d %s\n", code_, text_.c_str());
    return fileId_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  int32_t code_ = 0;
  std::string text_;
  std::string fileId_;
};

sockaddr_in loopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Milliseconds for `count` uploads of `path`, or a negative value when one
// failed or a stored copy differs.
double uploadAll(testnet::BdhServer& server, const std::string& path, const std::string& digest,
                 int count) {
  openbdh::BdhMgr manager;
  manager.setClientInfo("10001", 1400000001);
  manager.setSessionKeys(server.transferSig(), server.sessionKey());
  manager.setUploadServers({loopbackAddress(server.tcpPort())}, "");
  const Clock::time_point start = Clock::now();
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    Outcome outcome;
    if (manager.uploadFile(path, 1, &outcome) <= 0) return -1;
    const std::string id = outcome.wait();
    if (id.empty()) return -1;
    ids.push_back(id);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (const std::string& id : ids) {
    const std::optional<testnet::BdhStoredFile> stored = server.storedFile(id);
    if (!stored || md5Of(stored->bytes) != digest) {
      std::fprintf(stderr, "stored copy %s differs\n", id.c_str());
      return -1;
    }
  }
  return ms;
}

// Milliseconds until the sink has counted `count` copies of `bytes` sent
// over one connection, or a negative value.
double copyAll(testnet::SpeedTestSink& sink, const std::string& bytes, int count) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = loopbackAddress(sink.port());
  const Clock::time_point start = Clock::now();
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        close(fd);
        return -1;
      }
      sent += static_cast<size_t>(n);
    }
  }
  const uint64_t total = static_cast<uint64_t>(bytes.size()) * static_cast<uint64_t>(count);
  const Clock::time_point limit = Clock::now() + kUploadLimit;
  while (sink.bytesReceived() < total && Clock::now() < limit) std::this_thread::yield();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  close(fd);
  return sink.bytesReceived() >= total ? ms : -1;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <result file> [count] [bytes]\n", argv[0]);
    return 2;
  }
  const std::string resultFile = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 20;
  const long size = argc > 3 ? std::atol(argv[3]) : 1048576;
  if (count <= 0 || size <= 0) {
    std::fprintf(stderr, "count and bytes must be positive\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("bdh_transfer_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "payload.bin").string();
  std::string bytes(static_cast<size_t>(size), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  std::ofstream(path, std::ios::binary) << bytes;

  testnet::BdhServerOptions options;
  options.maxFileSize = static_cast<uint64_t>(size);
  options.maxStoredBytes = static_cast<uint64_t>(size) * static_cast<uint64_t>(count) + 1;
  testnet::BdhServer server;
  testnet::SpeedTestSink sink;
  std::string error;
  if (!server.start(options, &error) || !sink.start(0, &error)) {
    std::fprintf(stderr, "cannot start the loopback servers: %s\n", error.c_str());
    fs::remove_all(folder);
    return 1;
  }
  const double uploadMs = uploadAll(server, path, md5Of(bytes), count);
  const double copyMs = uploadMs < 0 ? -1 : copyAll(sink, bytes, count);
  server.stop();
  sink.stop();
  fs::remove_all(folder);
  if (uploadMs < 0 || copyMs < 0) return 1;

  const double ratio = copyMs > 0 ? uploadMs / copyMs : 0;
  std::printf("%d x %ld bytes: transfer upload %.1f ms, raw loopback TCP %.1f ms, ratio %.2f\n",
              count, size, uploadMs, copyMs, ratio);
  std::ofstream out(resultFile);
  out << "count=" << count << "\n"
      << "bytes=" << size << "\n"
      << "bdh_upload_ms=" << uploadMs << "\n"
      << "raw_tcp_ms=" << copyMs << "\n"
      << "ratio=" << ratio << "\n";
  return out ? 0 : 1;
}

}  // namespace bdhtransferbench

int main(int argc, char** argv) { return bdhtransferbench::run(argc, argv); }
