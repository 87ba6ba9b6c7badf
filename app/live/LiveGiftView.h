// LiveGiftView: one gift banner of a live room (the chat panel keeps two,
// 240 by 55). Tasks {"uid", "gid", "num"} queue unless "uid" is missing or
// empty; a 0.5 s tick takes at most one task: a new sender-and-gift key
// pops a new banner in (the sender's avatar, name, gift text and applause,
// from the cached profile) with the combo count 1, the same key counts on
// without a new banner. A box idle for more than 5 s after its last gift
// hides. Without a cached profile the box shows the combo count alone.
// GiftNumLabel draws the count outlined. Main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/BaseView.h"
#include "platform/MainLoop.h"
#include "platform/ui/Label.h"

namespace plat::ui {
class GraphicsContext;
}

// The combo count's label: its text drawn as a coloured outline, then
// filled in pink with a shadow offset.
class GiftNumLabel : public plat::ui::Label {
 public:
  explicit GiftNumLabel(const plat::ui::Rect& frame = plat::ui::Rect());
  void drawTextInRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;
};

class LiveGiftView : public BaseView {
 public:
  static constexpr int64_t kGiftTextTag = 100100;
  static constexpr int64_t kContentTag = 100101;
  static constexpr int64_t kNumberTag = 100102;
  static constexpr double kTickSeconds = 0.5;
  static constexpr double kIdleSeconds = 5;

  explicit LiveGiftView(const plat::ui::Rect& frame);
  ~LiveGiftView() override;

  void addTask(const Json::Value& task);
  int getTaskCount() const { return static_cast<int>(task_.size()); }
  // The "uid" of the task on show; none while idle.
  std::optional<std::string> getCurShowUid() const;

  // Draws the label's text as a 1-point white outline, then in its own
  // colour without shadow; the label's colour and shadow are kept.
  static void drawTextInRect(const plat::ui::Rect& rect, plat::ui::Label& lab,
                             plat::ui::GraphicsContext& context);

  // What is on show, for the chat panel's tests and pictures.
  const std::optional<Json::Value>& showingDic() const { return showingDic_; }
  const std::optional<std::string>& giftKey() const { return gift_key_; }
  int32_t showingNum() const { return showingNum_; }
  plat::ui::View& giftBox() const { return *giftBox_; }

 private:
  void handlerTask();
  void doTask();
  void showGift();
  void showNumAnima();
  void clearGiftBox();
  plat::ui::View::Ptr getGiftContentViewWithUid(const std::string& uid, const std::string& num);

  std::deque<Json::Value> task_;
  plat::ui::View::Ptr giftBox_;
  std::optional<Json::Value> showingDic_;
  std::optional<std::string> gift_key_;
  int32_t lastShowTine_ = 0;
  int32_t showingNum_ = 0;
  plat::Timer timerTask_;
};
