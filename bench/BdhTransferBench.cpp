// The big-data upload against its floors, all measured in the same run,
// round after round in turn so that the machine's load falls on each alike:
//
//   - a picture of `bytes` (1 MiB) through BdhMgr::submitBdhUpTask (level 0);
//   - `count` (20) files of `bytes` one after the other through uploadFile;
//   - one file of count x bytes (20 MiB) through uploadFile;
//
// each to a loopback big-data server in this process, every stored copy's
// MD5 checked. The floor is raw loopback TCP: the same bytes sent over one
// plain TCP connection to a speed-test sink. Beside it stands what the
// transfer's own rules cost on top of that, each measured by the simplest
// means: the same bytes over raw TCP in the protocol's shape (frames of
// one 8192-byte segment with a head, at most 8 unanswered, a short answer
// to each), and the digests every upload carries (the MD5 of the whole
// file, known before the first segment leaves since every segment names
// it, and the MD5 of every segment), both on the engine's one thread.
// Prints the median and the spread of every figure and ratio; with
// --result also writes them as "name=value" lines.
//
//   bdh_transfer_bench [--result FILE] [--rounds N (5)] [--count N (20)] [--bytes N (1048576)]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/utils/MD5.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/speedtest/SpeedTestSink.h"

namespace bdhtransferbench {

using Clock = std::chrono::steady_clock;
constexpr auto kUploadLimit = std::chrono::seconds(120);
// What the engine reads a file's digest in and cuts it into by default.
constexpr size_t kDigestChunk = 16384;
constexpr size_t kSegmentBytes = 8192;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
      std::fprintf(stderr, "error: upload timed out\n");
      return "";
    }
    if (code_ != 0) std::fprintf(stderr, "error: upload failed: %d %s\n", code_, text_.c_str());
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

// A file of `size` bytes in `folder`, and its bytes.
struct Payload {
  std::string path;
  std::string bytes;
  std::string digest;
};

Payload makePayload(const std::filesystem::path& folder, const std::string& name, size_t size) {
  Payload payload;
  payload.path = (folder / name).string();
  payload.bytes.resize(size);
  for (size_t i = 0; i < size; ++i) {
    payload.bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  std::ofstream(payload.path, std::ios::binary) << payload.bytes;
  payload.digest = md5Of(payload.bytes);
  return payload;
}

// The loopback big-data server and one transfer manager signed in to it.
class Uploader {
 public:
  bool start(uint64_t largestFile, uint64_t storedBytes) {
    testnet::BdhServerOptions options;
    options.maxFileSize = largestFile;
    options.maxStoredBytes = storedBytes;
    std::string error;
    if (!server_.start(options, &error)) {
      std::fprintf(stderr, "error: cannot start the loopback big-data server: %s\n", error.c_str());
      return false;
    }
    manager_.emplace();
    manager_->setClientInfo("10001", 1400000001);
    manager_->setSessionKeys(server_.transferSig(), server_.sessionKey());
    manager_->setUploadServers({loopbackAddress(server_.tcpPort())}, "");
    return true;
  }
  ~Uploader() {
    manager_.reset();
    server_.stop();
  }

  // Milliseconds for uploading `path` `times` times one after the other
  // (as a picture when `picture`), or a negative value when an upload
  // failed or a stored copy differs from `digest`.
  double upload(const Payload& payload, int times, bool picture) {
    std::vector<std::string> ids;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; ++i) {
      Outcome outcome;
      const int32_t id = picture ? manager_->submitBdhUpTask(payload.path, 1, &outcome, 0, 0)
                                 : manager_->uploadFile(payload.path, 1, &outcome);
      if (id <= 0) return -1;
      const std::string fileId = outcome.wait();
      if (fileId.empty()) return -1;
      ids.push_back(fileId);
    }
    const double ms = millisSince(start);
    for (const std::string& id : ids) {
      const std::optional<testnet::BdhStoredFile> stored = server_.storedFile(id);
      if (!stored || md5Of(stored->bytes) != payload.digest) {
        std::fprintf(stderr, "error: stored copy %s differs\n", id.c_str());
        return -1;
      }
    }
    return ms;
  }

 private:
  testnet::BdhServer server_;
  std::optional<openbdh::BdhMgr> manager_;
};

// Milliseconds until the sink has counted `times` copies of `bytes` sent
// over one new connection, or a negative value.
double copyAll(testnet::SpeedTestSink& sink, const std::string& bytes, int times) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const uint64_t before = sink.bytesReceived();
  const sockaddr_in address = loopbackAddress(sink.port());
  const Clock::time_point start = Clock::now();
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  for (int i = 0; i < times; ++i) {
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
  const uint64_t total = before + static_cast<uint64_t>(bytes.size()) * static_cast<uint64_t>(times);
  const Clock::time_point limit = Clock::now() + kUploadLimit;
  while (sink.bytesReceived() < total && Clock::now() < limit) std::this_thread::yield();
  const double ms = millisSince(start);
  close(fd);
  return sink.bytesReceived() >= total ? ms : -1;
}

// The protocol's shape on raw TCP: a frame is one segment of at most
// 8192 bytes behind a head of kShapeHead bytes; at most kShapeWindow frames
// go unanswered; the peer answers every frame with kShapeAnswer bytes, the
// answers of one read in one write.
constexpr size_t kShapeHead = 160;
constexpr size_t kShapeAnswer = 40;
constexpr int kShapeWindow = 8;

bool sendAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The answering side of the shape: counts whole frames of known sizes as
// they arrive and answers them. Runs on a thread of its own.
void answerFrames(int listener, std::vector<size_t> frames, bool* ok) {
  const int fd = accept(listener, nullptr, nullptr);
  if (fd < 0) return;
  std::vector<char> chunk(65536);
  const std::string answer(kShapeAnswer * 64, 'a');
  size_t next = 0;
  size_t have = 0;  // bytes of frame `next` read so far
  while (next < frames.size()) {
    const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
    if (n <= 0) break;
    size_t left = static_cast<size_t>(n);
    size_t whole = 0;
    while (left > 0 && next < frames.size()) {
      const size_t take = std::min(left, frames[next] - have);
      have += take;
      left -= take;
      if (have == frames[next]) {
        ++whole;
        ++next;
        have = 0;
      }
    }
    for (size_t sent = 0; sent < whole; sent += 64) {
      const size_t count = std::min<size_t>(64, whole - sent);
      if (!sendAll(fd, answer.data(), count * kShapeAnswer)) break;
    }
  }
  *ok = next == frames.size();
  close(fd);
}

// Milliseconds for `times` copies of `bytes` in the protocol's shape, or a
// negative value.
double shapeAll(const std::string& bytes, int times) {
  std::vector<size_t> frames;
  for (int i = 0; i < times; ++i) {
    for (size_t at = 0; at < bytes.size(); at += kSegmentBytes) {
      frames.push_back(kShapeHead + std::min(kSegmentBytes, bytes.size() - at));
    }
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  bool answered = false;
  std::thread peer(answerFrames, listener, frames, &answered);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::string frame(kShapeHead + kSegmentBytes, 'h');
  std::vector<char> answers(65536);
  const Clock::time_point start = Clock::now();
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  size_t sent = 0;
  size_t answerBytes = 0;
  const auto unanswered = [&] { return sent - answerBytes / kShapeAnswer; };
  for (int i = 0; ok && i < times; ++i) {
    for (size_t at = 0; ok && at < bytes.size(); at += kSegmentBytes) {
      while (ok && unanswered() >= static_cast<size_t>(kShapeWindow)) {
        const ssize_t n = recv(fd, answers.data(), answers.size(), 0);
        ok = n > 0;
        if (ok) answerBytes += static_cast<size_t>(n);
      }
      const size_t segment = std::min(kSegmentBytes, bytes.size() - at);
      std::memcpy(frame.data() + kShapeHead, bytes.data() + at, segment);
      ok = ok && sendAll(fd, frame.data(), kShapeHead + segment);
      ++sent;
    }
  }
  while (ok && unanswered() > 0) {
    const ssize_t n = recv(fd, answers.data(), answers.size(), 0);
    ok = n > 0;
    if (ok) answerBytes += static_cast<size_t>(n);
  }
  const double ms = millisSince(start);
  close(fd);
  peer.join();
  close(listener);
  return ok && answered ? ms : -1;
}

// Milliseconds for the digests `times` uploads of `bytes` carry: the whole
// file's, read as the engine reads it, and every segment's.
double digestAll(const std::string& bytes, int times) {
  const Clock::time_point start = Clock::now();
  size_t sink = 0;
  for (int i = 0; i < times; ++i) {
    openbdh::MD5 whole;
    for (size_t at = 0; at < bytes.size(); at += kDigestChunk) {
      whole.update(bytes.data() + at, std::min(kDigestChunk, bytes.size() - at));
    }
    whole.final();
    sink += static_cast<uint8_t>(whole.getDigest()[0]);
    for (size_t at = 0; at < bytes.size(); at += kSegmentBytes) {
      openbdh::MD5 segment;
      segment.update(bytes.data() + at, std::min(kSegmentBytes, bytes.size() - at));
      segment.final();
      sink += static_cast<uint8_t>(segment.getDigest()[0]);
    }
  }
  const double ms = millisSince(start);
  // The digests are used, so that none is left out.
  static volatile size_t kept = 0;
  kept = kept + sink;
  return ms;
}

// Median and spread of one figure over the rounds.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  Spread s;
  if (values.empty()) return s;
  const size_t n = values.size();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

// The figures of one kind of upload, one entry per round.
struct Scenario {
  std::string key;    // in the result file
  std::string title;  // on the screen
  const Payload* payload = nullptr;
  int times = 1;
  bool picture = false;
  std::vector<double> upload, raw, shape, digests, ratio, shapeRatio, ruleRatio;
};

bool runRound(Uploader& uploader, testnet::SpeedTestSink& sink, Scenario& s) {
  const std::string& bytes = s.payload->bytes;
  const double upload = uploader.upload(*s.payload, s.times, s.picture);
  const double raw = upload < 0 ? -1 : copyAll(sink, bytes, s.times);
  const double shape = raw <= 0 ? -1 : shapeAll(bytes, s.times);
  const double digests = shape <= 0 ? -1 : digestAll(bytes, s.times);
  if (upload < 0 || raw <= 0 || shape <= 0 || digests < 0) return false;
  s.upload.push_back(upload);
  s.raw.push_back(raw);
  s.shape.push_back(shape);
  s.digests.push_back(digests);
  s.ratio.push_back(upload / raw);
  s.shapeRatio.push_back(upload / shape);
  s.ruleRatio.push_back(upload / (shape + digests));
  return true;
}

std::string shown(const Spread& s, const char* format) {
  char line[96];
  char low[32];
  char high[32];
  std::snprintf(low, sizeof low, format, s.low);
  std::snprintf(high, sizeof high, format, s.high);
  std::snprintf(line, sizeof line, format, s.median);
  return std::string(line) + " (" + low + " to " + high + ")";
}

void print(const Scenario& s) {
  std::printf("%s\n", s.title.c_str());
  std::printf("  upload                       %s ms\n", shown(spreadOf(s.upload), "%.1f").c_str());
  std::printf("  raw loopback TCP (the floor) %s ms   ratio %s\n",
              shown(spreadOf(s.raw), "%.2f").c_str(), shown(spreadOf(s.ratio), "%.1f").c_str());
  std::printf("  raw TCP in segments          %s ms   ratio %s\n",
              shown(spreadOf(s.shape), "%.2f").c_str(), shown(spreadOf(s.shapeRatio), "%.1f").c_str());
  std::printf("  the digests                  %s ms   ratio to segments + digests %s\n",
              shown(spreadOf(s.digests), "%.1f").c_str(), shown(spreadOf(s.ruleRatio), "%.2f").c_str());
}

void write(std::ofstream& out, const Scenario& s) {
  const auto line = [&](const char* name, const std::vector<double>& values) {
    const Spread v = spreadOf(values);
    out << s.key << "_" << name << "=" << v.median << "\n"
        << s.key << "_" << name << "_min=" << v.low << "\n"
        << s.key << "_" << name << "_max=" << v.high << "\n";
  };
  line("upload_ms", s.upload);
  line("raw_tcp_ms", s.raw);
  line("segments_ms", s.shape);
  line("digests_ms", s.digests);
  line("ratio", s.ratio);
  line("ratio_to_segments", s.shapeRatio);
  line("ratio_to_segments_and_digests", s.ruleRatio);
}

int run(int argc, char** argv) {
  benchtiming::printFloor(
      "raw loopback TCP, the same bytes over one plain TCP connection to a sink in this "
      "process; beside it what the transfer's rules add: raw TCP in 8192-byte segments with "
      "a head, at most 8 unanswered, each answered; and the MD5 of the whole file and of each "
      "segment");
  std::string resultFile;
  int rounds = 5;
  int count = 20;
  long size = 1048576;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--result" && hasValue) {
      resultFile = argv[++i];
    } else if (arg == "--rounds" && hasValue) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--count" && hasValue) {
      count = std::atoi(argv[++i]);
    } else if (arg == "--bytes" && hasValue) {
      size = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--result FILE] [--rounds N] [--count N] [--bytes N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (rounds <= 0 || count <= 0 || size <= 0) {
    std::fprintf(stderr, "error: rounds, count and bytes must be positive\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("bdh_transfer_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const size_t one = static_cast<size_t>(size);
  const Payload small = makePayload(folder, "one.bin", one);
  const Payload large = makePayload(folder, "all.bin", one * static_cast<size_t>(count));

  const std::string n = std::to_string(size);
  const std::string all = std::to_string(static_cast<uint64_t>(size) * static_cast<uint64_t>(count));
  std::vector<Scenario> scenarios(3);
  scenarios[0].key = "picture";
  scenarios[0].title = "one picture of " + n + " bytes (level 0)";
  scenarios[0].payload = &small;
  scenarios[0].picture = true;
  scenarios[1].key = "files";
  scenarios[1].title = std::to_string(count) + " files of " + n + " bytes, one after the other";
  scenarios[1].payload = &small;
  scenarios[1].times = count;
  scenarios[2].key = "large";
  scenarios[2].title = "one file of " + all + " bytes";
  scenarios[2].payload = &large;

  testnet::SpeedTestSink sink;
  std::string error;
  bool ok = sink.start(0, &error);
  if (!ok) std::fprintf(stderr, "error: cannot start the speed-test sink: %s\n", error.c_str());
  std::printf("rounds %d; each figure is the median, then the lowest and highest round\n", rounds);
  for (Scenario& s : scenarios) {
    if (!ok) break;
    const uint64_t bytes = static_cast<uint64_t>(s.payload->bytes.size());
    Uploader uploader;
    ok = uploader.start(bytes, bytes * static_cast<uint64_t>(s.times) * static_cast<uint64_t>(rounds) + 1);
    for (int r = 0; ok && r < rounds; ++r) ok = runRound(uploader, sink, s);
    if (ok) print(s);
    std::fflush(stdout);
  }
  sink.stop();
  fs::remove_all(folder);
  if (!ok) return 1;
  if (!resultFile.empty()) {
    std::ofstream out(resultFile);
    out << "rounds=" << rounds << "\ncount=" << count << "\nbytes=" << size << "\n";
    for (const Scenario& s : scenarios) write(out, s);
    if (!out) return 1;
  }
  return 0;
}

}  // namespace bdhtransferbench

int main(int argc, char** argv) { return bdhtransferbench::run(argc, argv); }
