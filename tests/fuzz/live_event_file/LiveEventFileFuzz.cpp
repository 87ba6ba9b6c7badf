// Fuzz target: a live class's event file. The whole input is read as an
// event file of each data version (0, 100, 200, 300); the reader never
// ends beyond the input, and every record it gives writes bytes that read
// back as one record writing the same bytes. The input is also read as a
// course's `event_files` text and as a file name: the queue's names of the
// text and the data version of the name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/live/LiveRecorder.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const uint64_t version : {0ULL, 100ULL, 200ULL, 300ULL}) {
    LiveRecorder::Records records;
    size_t offset = 0;
    const bool ok = LiveRecorder::readRecords(data, size, version, records, offset);
    FUZZ_CHECK(offset <= size);
    FUZZ_CHECK(ok || records.empty());
    for (const auto& record : records) {
      FUZZ_CHECK(record->type() >= 1 && record->type() <= 8);
      FUZZ_CHECK(record->getCustomDataLen() <= kLiveRecordMaxBlob);
      const auto bytes = record->serials();
      FUZZ_CHECK(bytes.has_value());
      LiveRecorder::Records again;
      size_t at = 0;
      FUZZ_CHECK(LiveRecorder::readRecords(bytes->data(), bytes->size(), 300, again, at));
      FUZZ_CHECK(again.size() == 1 && at == bytes->size());
      FUZZ_CHECK(again.front()->serials() == bytes);
    }
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto files = LiveRecorder::parseEventFiles(text)) {
    const std::string first = LiveRecorder::eventFileName(files->first, 1);
    FUZZ_CHECK(first.size() == files->first.size() + 2);
  }
  const uint64_t version = LiveRecorder::getServerRecordDataVersionWithUrl(text);
  FUZZ_CHECK(version == 0 || text.find('_') != std::string::npos);
  return 0;
}
