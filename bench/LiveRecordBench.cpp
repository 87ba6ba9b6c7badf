// Loading a live course record whose playback list holds a few hundred
// enciphered recordings (LiveModel::modelWithDictionary: the field mapping,
// the list's JSON read and written back, every address deciphered) against
// its floor measured in the same run: the same decipherings through
// DesUtil alone, which every load needs. Prints both times per record and
// their ratio (best of five rounds); decides nothing.
//
//   live_record_bench [items (300)] [loads (200)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/DesUtil.h"
#include "app/live/LiveModel.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"

namespace {
constexpr int kRounds = 5;

template <class Body>
double bestOf(long calls, Body body) {
  double best = 0;
  for (int r = 0; r < kRounds; ++r) {
    const double t = benchtiming::nanosPerCall(calls, body);
    best = r == 0 ? t : std::min(best, t);
  }
  return best;
}
}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor("the same playback addresses deciphered through DesUtil::decryptUseDES alone");
  plat::ScopedTestHome home;
  // Every deciphering writes a console line; both sides drop them alike.
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
  long items = argc > 1 ? std::atol(argv[1]) : 300;
  if (items <= 0 || items > 100000) items = 300;
  long loads = argc > 2 ? std::atol(argv[2]) : 200;
  if (loads <= 0 || loads > 1000000) loads = 200;

  const std::string key = LiveModel::streamKey();
  std::vector<std::string> hexes;
  Json::Value list(Json::arrayValue);
  for (long i = 0; i < items; ++i) {
    const std::string url = "http://vod.local/recorded/" + std::to_string(700000 + i) + ".f0.mp4";
    hexes.push_back(DesUtil::encryptUseDES(url, key).value_or(std::string()));
    Json::Value item(Json::objectValue);
    item["fileId"] = std::to_string(700000 + i);
    item["fileName"] = "part" + std::to_string(i);
    item["duration"] = Json::Int64(600 + i);
    item["status"] = 4;
    item["image_url"] = "local/course/300001.jpg";
    item["play_url"] = hexes.back();
    item["height"] = 720;
    item["width"] = 1280;
    list.append(item);
  }
  Json::Value dic(Json::objectValue);
  dic["course_id"] = "300001";
  dic["course_title"] = "Small talk that works";
  dic["live_status"] = 2;
  dic["teacher_uid"] = 200001;
  dic["live_url"] = DesUtil::encryptUseDES("rtmp://live.local/300001", key).value_or(std::string());
  dic["playback_url"] = plat::json::write(list, plat::json::Style::kCompact);

  size_t sink = 0;
  const double load = bestOf(loads, [&](uint32_t) {
    sink += LiveModel::modelWithDictionary(dic)->playback_url.size();
  });
  const double floor = bestOf(loads, [&](uint32_t) {
    for (const std::string& hex : hexes) sink += DesUtil::decryptUseDES(hex, key).value_or(std::string()).size();
  });
  benchtiming::printRatio("LiveModel modelWithDictionary", load, floor);
  std::printf("items %ld, loads %ld, bytes %zu\n", items, loads, sink);
  return 0;
}
