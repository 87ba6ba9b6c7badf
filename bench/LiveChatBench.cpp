// A live room's chat panel taking many lines: LiveCommonChatView fed
// type-1 chat lines through addMsgObj (each appends its row to the list,
// which measures the new row once, and from the third row lays the list
// out and scrolls to its bottom, filling the row that comes into view), in
// a fresh panel each round, against its floor measured in the same run:
// the bounding rectangle of the same texts ("@name:text" at the row's text
// width and font) alone, which every row needs. Prints the time per line
// and its ratio to the floor (best of five rounds) for a third of the
// lines, then for all of them; decides nothing. Each round, of the panel
// and of the floor, takes lines of its own, so that none is measured from
// layouts the text engine kept from an earlier one.
//
//   live_chat_bench [lines (3000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/live/LiveCommonChatCell.h"
#include "app/live/LiveCommonChatView.h"
#include "app/ui/BQHitTableView.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kRounds = 5;
// The row's text is measured this much narrower than the text view.
constexpr double kMeasureInset = 10;
constexpr double kFontSize = 15;
const char* const kWords[] = {"small", "talk", "phrases", "practice", "every", "morning", "lesson", "teacher",
                              "speaking", "exam", "coffee", "weekend", "vocabulary", "listen", "again"};
const char* const kSenders[][2] = {{"100001", "Mia"}, {"100002", "Leo"}, {"200001", "Daniel"}, {"100003", "Ana"}};

// A text of `words` words chosen by `line`, numbered `number`.
std::string textOf(uint32_t line, uint32_t words, uint32_t number) {
  std::string text;
  for (uint32_t w = 0; w < words; ++w) {
    if (!text.empty()) text += ' ';
    text += kWords[(line * 7 + w * 3) % (sizeof kWords / sizeof *kWords)];
  }
  return text + " #" + std::to_string(number);
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  namespace ui = plat::ui;
  benchtiming::printFloor(
      "the bounding rectangle of each line's \"@name:text\" at the row's text width and font "
      "(plat::ui::measureText) alone");
  plat::ScopedTestHome home;
  long lines = argc > 1 ? std::atol(argv[1]) : 3000;
  if (lines <= 0 || lines > 100000) lines = 3000;
  const auto n = static_cast<size_t>(lines);

  for (const auto& sender : kSenders) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = sender[0];
    dic["nickname"] = sender[1];
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // Every round takes lines of its own (the same words, other numbers):
  // the text engine keeps shaped layouts, and a round must not find the
  // ones an earlier round, or the panel, shaped.
  uint32_t nextBatch = 0;
  const auto batch = [&](size_t count, std::vector<LiveMsgObj>* msgs, std::vector<std::string>* joined) {
    const uint32_t base = nextBatch++ * static_cast<uint32_t>(n);
    msgs->clear();
    joined->clear();
    for (uint32_t i = 0; i < count; ++i) {
      const auto& sender = kSenders[i % (sizeof kSenders / sizeof *kSenders)];
      const std::string text = textOf(i, 1 + i % 30, base + i);
      msgs->emplace_back(kLiveMsgChat, text, sender[0]);
      joined->push_back(LiveCommonChatCell::getFormatStrWithUserName(sender[1], text));
    }
  };
  std::vector<LiveMsgObj> msgs;
  std::vector<std::string> joined;

  auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto room = std::make_shared<ui::View>(window->bounds());
  window->addSubview(room);
  LiveCommonChatObj info;
  info.group_id = "@TGS#live300001";
  info.owner_id = "200001";
  info.title = "Small talk that works";
  info.tmp_id = "300001";

  const ui::Font font = ui::Font::systemFontOfSize(kFontSize);
  const double width = LiveCommonChatCell::getTvContentWidth() - kMeasureInset;
  // A third of the lines first, then all of them: the time a line takes
  // should not grow with the list.
  for (const size_t count : {std::max<size_t>(1, n / 3), n}) {
    double best = 0;
    double offset = 0;
    double bottom = 0;
    for (int r = 0; r < kRounds; ++r) {
      auto panel = LiveCommonChatView::create(ui::Rect(0, 0, window->bounds().width() - 24, 300), room.get(), info);
      panel->setShowType(2);
      room->addSubview(panel);
      batch(count, &msgs, &joined);
      const auto start = std::chrono::steady_clock::now();
      for (size_t i = 0; i < count; ++i) panel->addMsgObj(msgs[i]);
      const double t = seconds(start);
      best = r == 0 ? t : std::min(best, t);
      offset = panel->tableView().contentOffset().y;
      bottom = panel->tableView().contentSize().height - panel->tableView().frame().height();
      panel->removeFromSuperview();
    }
    double sink = 0;
    double floor = 0;
    for (int r = 0; r < kRounds; ++r) {
      batch(count, &msgs, &joined);
      const double t = benchtiming::nanosPerCall(static_cast<long>(count), [&](uint32_t i) {
        sink += ui::measureText(joined[i], font, ui::Size{width, std::numeric_limits<double>::max()}).height;
      });
      floor = r == 0 ? t : std::min(floor, t);
    }
    const std::string what = "addMsgObj, " + std::to_string(count) + " lines";
    benchtiming::printRatio(what.c_str(), best * 1e9 / static_cast<double>(count), floor);
    std::printf("  list at offset %.1f of bottom %.1f, sum of floor heights %.1f\n", offset, bottom, sink);
  }
  return 0;
}
