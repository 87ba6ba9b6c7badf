// Fuzz target: any bytes as the "content" of a course answer (the JSON
// they hold, or the bytes as a text when they are none) through
// LiveModel::modelWithDictionary. Whatever they hold: the stream address is
// empty or valid UTF-8; a playback list is the JSON text of a list (empty
// when none was sent) whose addresses are valid UTF-8, one record a list
// item; both initialisers give the same fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/live/LiveModel.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  static const bool quiet = (FuzzQuietConsole(), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = plat::json::parse(bytes);
  const Json::Value content = parsed ? *parsed : Json::Value(bytes);
  const auto record = LiveModel::modelWithDictionary(content);
  FUZZ_CHECK(record != nullptr);
  FUZZ_CHECK(plat::text::isValidUtf8(record->live_url));
  if (!record->playback_url.empty()) {
    const auto list = plat::json::parse(record->playback_url);
    FUZZ_CHECK(list && list->isArray());
    for (const auto& video : record->playbackVideos()) FUZZ_CHECK(plat::text::isValidUtf8(video->play_url));
    FUZZ_CHECK(record->playbackVideos().size() == list->size());
  }
  const auto again = LiveModel::initWithDic(content);
  FUZZ_CHECK(again->toDictionary() == record->toDictionary());
  return 0;
}
