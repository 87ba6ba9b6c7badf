// Reading a live class's event file, as the playback screen waits for the
// first one: LiveRecorder::open of a version-300 file of `records` chat and
// whiteboard records (alternating; every record read, checked and kept),
// in a fresh recorder each round, against its floor measured in the same
// run: the same bytes already in memory, walked record head by record head
// with each body copied into a 16384-byte buffer. Prints the time per
// record and its ratio to the floor (best of five rounds); decides nothing.
//
//   live_event_file_bench [records (20000)]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"

namespace {

constexpr int kRounds = 5;

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A file of `count` records: even ones a chat line, odd ones a stroke.
std::vector<uint8_t> eventFile(size_t count) {
  std::vector<uint8_t> file;
  std::vector<uint8_t> blob;
  for (size_t i = 0; i < count; ++i) {
    const int64_t at = static_cast<int64_t>(i) * 250;
    std::optional<std::vector<uint8_t>> bytes;
    if (i % 2 == 0) {
      IMMsgRecord::strToBytes(blob, 1, std::to_string(100001 + i % 7),
                              "practice line " + std::to_string(i) + " with a few more words");
      bytes = IMMsgRecord(at, blob.data(), static_cast<int64_t>(blob.size())).serials();
    } else {
      ActionPencil stroke;
      stroke.setId("s" + std::to_string(i));
      for (int p = 0; p < 24; ++p) stroke.addPoint(static_cast<int16_t>(p * 3), static_cast<int16_t>(p + i % 50));
      const auto frame = NewPencilMsg(stroke)->serialize();
      bytes = WBDrawRecord(at, frame.data(), static_cast<int64_t>(frame.size())).serials();
    }
    file.insert(file.end(), bytes->begin(), bytes->end());
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the same file's bytes already in memory, walked record head by record head with each body copied "
      "into a 16384-byte buffer");
  plat::ScopedTestHome home;
  long records = argc > 1 ? std::atol(argv[1]) : 20000;
  if (records <= 0 || records > 1000000) records = 20000;
  const auto n = static_cast<size_t>(records);
  const std::vector<uint8_t> file = eventFile(n);
  const std::string path = plat::AppPaths::documents() + "/x_300.1";
  if (!plat::FileManager::writeAtomically(path, file)) {
    std::fprintf(stderr, "error: live_event_file_bench: the file could not be written\n");
    return 1;
  }

  double best = 0;
  size_t read = 0;
  for (int r = 0; r < kRounds; ++r) {
    LiveRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = recorder.open(path, 300);
    const double t = seconds(start);
    read = ok ? recorder.recordSet().size() : 0;
    best = r == 0 ? t : std::min(best, t);
  }
  if (read != n) {
    std::fprintf(stderr, "error: live_event_file_bench: %zu of %zu records read\n", read, n);
    return 1;
  }

  std::vector<uint8_t> buffer(kLiveRecordMaxCustomData);
  double floor = 0;
  uint64_t sink = 0;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    size_t offset = 0;
    while (file.size() - offset >= 8) {
      int32_t type = 0;
      int32_t length = 0;
      std::memcpy(&type, file.data() + offset, 4);
      std::memcpy(&length, file.data() + offset + 4, 4);
      std::memcpy(buffer.data(), file.data() + offset + 8, static_cast<size_t>(length));
      sink += static_cast<uint64_t>(type) + buffer[static_cast<size_t>(length) - 1];
      offset += 8 + static_cast<size_t>(length);
    }
    const double t = seconds(start);
    floor = r == 0 ? t : std::min(floor, t);
  }
  std::printf("%zu records, %zu bytes (checksum %llu)\n", n, file.size(), static_cast<unsigned long long>(sink));
  benchtiming::printRatio("LiveRecorder open (a record)", best * 1e9 / static_cast<double>(n),
                          floor * 1e9 / static_cast<double>(n));
  return 0;
}
