// One viewer's outbox: a picture that was not yet sent when a newer one
// is ready is dropped, never queued; the next picture waits for the page
// to say it drew the last; sound waits within its bound and notices go
// first.
#include "tools/host/liveview/LiveViewOutbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace liveviewoutboxtest {

using host::LiveViewOutbox;

std::shared_ptr<const std::string> framed(const std::string& text) { return std::make_shared<const std::string>(text); }

// What next() gives until it gives nothing: the texts, pictures by number.
std::vector<std::string> drain(LiveViewOutbox& box) {
  std::vector<std::string> out;
  while (auto item = box.next()) out.push_back(item->picture ? "picture " + std::to_string(item->picture) : *item->bytes);
  return out;
}

TEST(LiveViewOutboxTest, OnlyTheNewestPictureWaitsAndOneIsOnItsWayAtATime) {
  LiveViewOutbox box;
  EXPECT_FALSE(box.ready());
  box.offerPicture(1, framed("p1"));
  EXPECT_TRUE(box.ready());
  EXPECT_EQ(drain(box), std::vector<std::string>{"picture 1"});
  // While the page has not drawn picture 1, later ones wait, the newest
  // only: 2 and 3 are dropped for 4.
  box.offerPicture(2, framed("p2"));
  box.offerPicture(3, framed("p3"));
  box.offerPicture(4, framed("p4"));
  EXPECT_FALSE(box.ready());
  EXPECT_TRUE(drain(box).empty());
  EXPECT_EQ(box.picturesDropped(), 2u);
  // An acknowledgement of an older picture than the one on its way frees
  // nothing; of that one, the newest goes.
  box.acknowledged(0);
  EXPECT_TRUE(drain(box).empty());
  box.acknowledged(1);
  const auto next = box.next();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->picture, 4u);
  EXPECT_EQ(*next->bytes, "p4");
  EXPECT_FALSE(box.next().has_value());
  // Nothing is queued behind it: once drawn, nothing more goes.
  box.acknowledged(4);
  EXPECT_FALSE(box.ready());
  EXPECT_EQ(box.picturesDropped(), 2u);
}

TEST(LiveViewOutboxTest, NoticesGoFirstThenSoundThenThePicture) {
  LiveViewOutbox box;
  box.offerPicture(7, framed("p7"));
  box.addSound("s1");
  box.addNotice("n1");
  box.addSound("s2");
  box.addNotice("n2");
  EXPECT_EQ(drain(box), (std::vector<std::string>{"n1", "n2", "s1", "s2", "picture 7"}));
  // Sound and notices go while a picture is on its way.
  box.offerPicture(8, framed("p8"));
  box.addSound("s3");
  EXPECT_EQ(drain(box), std::vector<std::string>{"s3"});
}

TEST(LiveViewOutboxTest, SoundBeyondItsBoundDropsTheOldestAndNoticesRefuseBeyondTheirs) {
  LiveViewOutbox box;
  const size_t piece = 4000;
  const size_t pieces = LiveViewOutbox::kSoundBytes / piece + 5;
  for (size_t i = 0; i < pieces; ++i) box.addSound(std::string(piece, static_cast<char>('a' + i % 26)));
  const auto waiting = drain(box);
  size_t bytes = 0;
  for (const auto& s : waiting) bytes += s.size();
  EXPECT_LE(bytes, LiveViewOutbox::kSoundBytes);
  EXPECT_EQ(box.soundDropped(), pieces - waiting.size());
  EXPECT_GE(box.soundDropped(), 5u);
  // The newest stayed.
  EXPECT_EQ(waiting.back(), std::string(piece, static_cast<char>('a' + (pieces - 1) % 26)));
  for (size_t i = 0; i < LiveViewOutbox::kNotices; ++i) ASSERT_TRUE(box.addNotice("n"));
  EXPECT_FALSE(box.addNotice("one too many"));
  EXPECT_EQ(drain(box).size(), LiveViewOutbox::kNotices);
}

}  // namespace liveviewoutboxtest
