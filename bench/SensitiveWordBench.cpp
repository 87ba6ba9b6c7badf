// The sensitive-word filter that every room chat line waits for:
// SwearwordMgr getText on one chat line with lists of a few thousand
// words held, against its floor measured in the same run: one plain
// search per listed word over the same line, already in UTF-16 (what any
// filter of these lists must at least do). Best of five rounds each.
// Prints the word counts, both times per line and their ratio; decides
// nothing.
//
//   sensitive_word_bench [words per list (1500)] [lines (2000)]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/chat/SwearwordMgr.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/Text.h"

namespace {

// A small deterministic generator, so that every run filters the same
// words.
struct Words {
  uint32_t state = 12345;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
  std::string english() {
    std::string w;
    const int length = 4 + static_cast<int>(next() % 5);
    for (int i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + next() % 26));
    return w;
  }
  std::string chinese() {
    std::u16string w;
    const int length = 2 + static_cast<int>(next() % 3);
    for (int i = 0; i < length; ++i) w.push_back(static_cast<char16_t>(0x4E00 + next() % 2000));
    return plat::text::toUtf8(w);
  }
};

}  // namespace

int main(int argc, char** argv) {
  namespace b = benchtiming;
  b::printFloor("one plain UTF-16 search per listed word over the same chat line");
  long perList = argc > 1 ? std::atol(argv[1]) : 1500;
  if (perList <= 0 || perList > 1000000) perList = 1500;
  long lines = argc > 2 ? std::atol(argv[2]) : 2000;
  if (lines <= 0 || lines > 100000000) lines = 2000;
  plat::ScopedTestHome home;

  Words words;
  Json::Value dic(Json::objectValue);
  std::vector<std::u16string> cnUnits;
  std::vector<std::u16string> enUnits;
  for (long i = 0; i < perList; ++i) {
    const std::string cn = words.chinese();
    const std::string en = words.english();
    dic["cn"].append(cn);
    dic["en"].append(en);
    cnUnits.push_back(plat::text::toUtf16(cn));
    enUnits.push_back(plat::text::toUtf16(en));
  }
  // A chat line of a room: mixed scripts, two listed words among others.
  const std::string line = "Hello teacher! 今天的课" + dic["cn"][7].asString() + "很有意思, I really " +
                           dic["en"][3].asString() + " the part about travel stories :) see you on Thursday";
  Json::Value envelope(Json::objectValue);
  envelope["code"] = 0;
  envelope["content"] = dic;
  SwearwordMgr& filter = SwearwordMgr::sharedInstance();
  if (!filter.takeListAnswer(envelope)) {
    std::fprintf(stderr, "error: the lists were not taken\n");
    return 1;
  }

  size_t stars = 0;
  const std::u16string units = plat::text::toUtf16(line);
  size_t hits = 0;
  // Best of five rounds each, the two taking turns.
  double measured = 0;
  double floor = 0;
  for (int round = 0; round < 5; ++round) {
    const double filterTime = b::nanosPerCall(lines, [&](uint32_t) {
      filter.getText(line, [&stars](const std::string& out) {
        for (char c : out) stars += c == '*' ? 1 : 0;
      });
    });
    const double searchTime = b::nanosPerCall(lines, [&](uint32_t) {
      size_t found = 0;
      for (const auto& w : cnUnits) found += units.find(w) != std::u16string::npos ? 1 : 0;
      for (const auto& w : enUnits) found += units.find(w) != std::u16string::npos ? 1 : 0;
      hits += found;
    });
    measured = round == 0 ? filterTime : std::min(measured, filterTime);
    floor = round == 0 ? searchTime : std::min(floor, searchTime);
  }
  const size_t passes = static_cast<size_t>(lines) * 5;
  std::printf("words: %ld cn + %ld en, line of %zu UTF-16 units\n", perList, perList, units.size());
  b::printRatio("SwearwordMgr getText", measured, floor);
  // Keeps the work observable.
  std::printf("stars per line %zu, hits per line %zu\n", stars / passes, hits / passes);
  SwearwordMgr::resetForTesting();
  return 0;
}
