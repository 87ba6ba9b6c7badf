// The feed's row heights: BQDynamicCell::heightForContent over a feed of
// posts (every form: own posts, praised and compact rows, live courses,
// one-to-one offers, texts from empty to several lines) and
// BQDynamicDetailCell::heightForContent over as many comments (text and
// voice), each against its floor measured in the same run: the bounding
// rectangle of the same text at the same width and font alone, which
// every height needs. Prints each time per row and its ratio to its
// floor (best of five rounds); decides nothing.
//
//   feed_heights_bench [rows (5000)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicModel.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int kRounds = 5;
constexpr const char* kOwner = "200001";
const char* const kWords[] = {"small", "talk", "phrases", "practice", "every", "morning", "lesson", "teacher",
                              "speaking", "exam", "coffee", "weekend", "vocabulary", "listen", "again"};

// A text of `words` words, different for each row.
std::string textOf(uint32_t row, uint32_t words) {
  std::string text;
  for (uint32_t w = 0; w < words; ++w) {
    if (!text.empty()) text += ' ';
    text += kWords[(row * 7 + w * 3) % (sizeof kWords / sizeof *kWords)];
  }
  return text + " #" + std::to_string(row);
}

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
  namespace ui = plat::ui;
  plat::ScopedTestHome home;
  long rows = argc > 1 ? std::atol(argv[1]) : 5000;
  if (rows <= 0 || rows > 1000000) rows = 5000;

  std::vector<std::shared_ptr<BQDynamicModel>> posts;
  std::vector<std::shared_ptr<BQCommentModel>> comments;
  for (uint32_t i = 0; i < static_cast<uint32_t>(rows); ++i) {
    auto post = std::make_shared<BQDynamicModel>();
    post->record_id = std::to_string(400000 + i);
    post->content_owner_uid = kOwner;
    post->data_type = static_cast<int32_t>(1 + i % 3);
    post->action_type = static_cast<int32_t>(1 + i % 5);
    post->rel_nickname = "Mia";
    post->msg = i % 9 == 0 ? std::string() : textOf(i, 3 + i % 40);
    posts.push_back(post);
    auto comment = std::make_shared<BQCommentModel>();
    comment->comment_id = std::to_string(450000 + i);
    comment->from_uid = "100001";
    comment->to_uid = kOwner;
    comment->parent_cid = kCommentNoParent;
    if (i % 4 == 0) {
      comment->content_type = kCommentVoice;
      comment->audio = "local/voice/" + std::to_string(i) + ".aac";
      comment->duration = static_cast<int32_t>(1 + i % 60);
    } else {
      comment->content = textOf(i, 2 + i % 25);
    }
    comments.push_back(comment);
  }

  // The widths and fonts the cells measure at.
  const double postWidth = ui::Screen::mainScreen().bounds().width() - 2 * BQDynamicCell::kTextInset;
  const ui::Font postFont = ui::Font::systemFontOfSize(BQDynamicCell::kTextFontSize);
  BQDynamicDetailCell row;
  const double commentWidth = row.nameLabel()->frame().width();
  const ui::Font commentFont = row.msgLabel()->font();

  std::printf("floor: the bounding rectangle of each row's text at the cell's width and font "
              "(plat::ui::measureText) alone\n");
  const auto n = static_cast<size_t>(rows);
  double sink = 0;
  const double postTime = bestOf(rows, [&](uint32_t i) { sink += BQDynamicCell::heightForContent(*posts[i % n]); });
  const double postFloor = bestOf(rows, [&](uint32_t i) {
    const BQDynamicModel& post = *posts[i % n];
    if (post.action_type == 5 || post.msg.empty()) return;
    sink += ui::measureText(post.msg, postFont, {postWidth, ui::kUnboundedWidth}).height;
  });
  benchtiming::printRatio("BQDynamicCell heightForContent", postTime, postFloor);

  const double commentTime =
      bestOf(rows, [&](uint32_t i) { sink += BQDynamicDetailCell::heightForContent(comments[i % n], kOwner); });
  const double commentFloor = bestOf(rows, [&](uint32_t i) {
    const BQCommentModel& comment = *comments[i % n];
    sink += ui::measureText(comment.content, commentFont, {commentWidth, ui::kUnboundedWidth}).height;
  });
  benchtiming::printRatio("BQDynamicDetailCell heightForContent", commentTime, commentFloor);
  std::printf("rows %ld, sum of heights %.1f\n", rows, sink);
  return 0;
}
