// BQTableView: a table that lays its texts out again on each language
// change (updateViewForLanguage, which the home-screen tables override),
// passes the touches that end on it to a second delegate, and keeps the
// time of its last load so that its screen can decide to load again.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseTableView.h"

namespace plat::ui {
class Label;
}

class BQTableViewDelegate {
 public:
  virtual ~BQTableViewDelegate() = default;
  virtual void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                            const plat::ui::Event& event) = 0;
};

class BQTableView : public BaseTableView {
 public:
  explicit BQTableView(const plat::ui::Rect& frame = plat::ui::Rect(),
                       plat::ui::TableViewStyle style = plat::ui::TableViewStyle::Plain);
  ~BQTableView() override;

  virtual void updateViewForLanguage() {}
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  // A label in the text colour 90, 90, 90, sized to fit the text.
  std::shared_ptr<plat::ui::Label> createLableWithText(const std::string& text, int font) const;

  std::weak_ptr<BQTableViewDelegate> delegate1() const { return delegate1_; }
  void setDelegate1(std::weak_ptr<BQTableViewDelegate> d) { delegate1_ = std::move(d); }
  // Seconds since 1970 of the last load; the creation time at first.
  double updateTime() const { return updateTime_; }
  void setUpdateTime(double t) { updateTime_ = t; }

 private:
  std::weak_ptr<BQTableViewDelegate> delegate1_;
  double updateTime_ = 0;
};
