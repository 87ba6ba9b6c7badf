// NetErrorPage: the network-error page that a list lays over itself when a
// load fails: the "HomeHat" picture, the error text and a retry button with
// a spinner while the retry runs. Built once on the first show and reused
// for every later failure. Owned by the list (BaseTableView,
// BaseCollectionView) it covers; main thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace plat::ui {
class ActivityIndicatorView;
class Button;
class View;
}  // namespace plat::ui

// What a list's delegate does for its error page (tables and collection
// views alike): retry the failed load, drop the rows shown.
class NetErrorPageDelegate {
 public:
  virtual ~NetErrorPageDelegate() = default;
  virtual void btnRefreshClick() {}
  virtual void clearDataSource() {}
};

class NetErrorPage {
 public:
  // What the list's delegate does, when the list has one.
  struct Actions {
    std::function<void()> btnRefreshClick;
    std::function<void()> clearDataSource;
  };

  // The operations of a list's delegate (not owned); none without one.
  static Actions actionsOf(const std::weak_ptr<NetErrorPageDelegate>& delegate) {
    Actions actions;
    if (delegate.expired()) return actions;
    actions.btnRefreshClick = [delegate] {
      if (auto d = delegate.lock()) d->btnRefreshClick();
    };
    actions.clearDataSource = [delegate] {
      if (auto d = delegate.lock()) d->clearDataSource();
    };
    return actions;
  }

  // `actions` answers the list's delegate's operations at the time of a
  // show or a tap (empty ones without a delegate).
  explicit NetErrorPage(std::function<Actions()> actions) : actions_(std::move(actions)) {}

  // Covers `list` with the page (built on first use); clears the rows
  // through the delegate and calls `reload` when it does.
  void show(plat::ui::View& list, const std::function<void()>& reload);
  void hide();
  // The retry button's action: only with a delegate that retries.
  void refreshClick();

  std::shared_ptr<plat::ui::View> view() const { return netErrorView_; }
  std::shared_ptr<plat::ui::Button> button() const { return btnRefresh_; }
  std::shared_ptr<plat::ui::ActivityIndicatorView> loading() const { return loading_; }

 private:
  void build(plat::ui::View& list);

  std::function<Actions()> actions_;
  std::shared_ptr<plat::ui::View> netErrorView_;
  std::shared_ptr<plat::ui::Button> btnRefresh_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> loading_;
};

// A list (a table or collection view) that covers itself with the error
// page; its delegate is not owned.
template <class List>
class ListWithNetErrorPage : public List {
 public:
  template <class... Args>
  explicit ListWithNetErrorPage(Args&&... args)
      : List(std::forward<Args>(args)...), page_([this] { return NetErrorPage::actionsOf(baseTbDelegate_); }) {}

  void showNetErrorPage() {
    page_.show(*this, [this] { this->reloadData(); });
  }
  void hideNetErrorPage() { page_.hide(); }
  // The retry button's action.
  void refreshClick() { page_.refreshClick(); }
  // Null before the first showNetErrorPage.
  std::shared_ptr<plat::ui::View> getNetErrorView() const { return page_.view(); }
  std::shared_ptr<plat::ui::Button> btnRefresh() const { return page_.button(); }
  std::shared_ptr<plat::ui::ActivityIndicatorView> loading() const { return page_.loading(); }

  std::weak_ptr<NetErrorPageDelegate> baseTbDelegate() const { return baseTbDelegate_; }
  void setBaseTbDelegate(std::weak_ptr<NetErrorPageDelegate> d) { baseTbDelegate_ = std::move(d); }

 private:
  std::weak_ptr<NetErrorPageDelegate> baseTbDelegate_;
  NetErrorPage page_;
};
