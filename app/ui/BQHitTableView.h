// BQHitTableView: a table whose empty area lets touches through to the
// views behind it (cells and their contents still take them), and that
// passes the touches it gets to a delegate. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"

class BQHitTableViewDelegate {
 public:
  virtual ~BQHitTableViewDelegate() = default;
  virtual void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {}
  virtual void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {}
  virtual void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {}
};

class BQHitTableView : public plat::ui::TableView {
 public:
  using plat::ui::TableView::TableView;

  plat::ui::View* hitTest(plat::ui::Point point) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;

  std::weak_ptr<BQHitTableViewDelegate> bqTableViewDelegate() const { return delegate_; }
  void setBqTableViewDelegate(std::weak_ptr<BQHitTableViewDelegate> d) { delegate_ = std::move(d); }

 private:
  std::weak_ptr<BQHitTableViewDelegate> delegate_;
};
