// HomeListTableView: what the home tab's two lists share: a grouped table
// that is its own data source and delegate, without separators, with the
// pull-to-refresh header (a reload of the first page), the 175-point
// footer with its message ("homeMidTitle", then "NoMore" once records are
// shown) and its button (the interest list), rows of 110 points under
// 16-point section headers, the reload when the list appears more than
// 120 s after its last load (as many records as it shows, at most 200),
// the language change (footer texts, header texts, a reload) and every
// scroll reported to the home tab. BQHomeFollowTableView and
// BQHomeHotTableView load, lay out and open their own records. Made with
// create<T>(frame, style); owned by the home tab; main thread.
//
// BQHomeFollowTableViewDelegate: how both lists talk to the home tab: a
// scroll of either list, and a call to the teacher of a record (which the
// home tab answers and neither list sends).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/BQTableView.h"

class BaseViewController;
class CustomTextNormalHeader;
class UserModel;

namespace plat::ui {
class Button;
class Label;
class View;
}  // namespace plat::ui

class BQHomeFollowTableViewDelegate {
 public:
  virtual ~BQHomeFollowTableViewDelegate() = default;
  virtual void scrollViewDidScrollHome(plat::ui::ScrollView& list) = 0;
  virtual void callTeacher(const std::shared_ptr<UserModel>& record) = 0;
};

// The 175-point footer of the home lists: its message ("homeMidTitle", or
// "NoMore" once the list holds records) over its button, which runs the
// given action.
struct HomeListFooter {
  static constexpr double kHeight = 175;

  static HomeListFooter build(const BQTableView& table, double width, std::function<void()> action);
  void showMessage(bool hasRecords) const;
  // The button's title in the user's language.
  void setButtonTitle() const;

  std::shared_ptr<plat::ui::View> view;
  std::shared_ptr<plat::ui::Label> msg;
  std::shared_ptr<plat::ui::Button> btnFind;
};

class HomeListTableView : public BQTableView,
                          public plat::ui::TableViewDataSource,
                          public plat::ui::TableViewDelegate {
 public:
  // A page of either list, and the most the reload on appearance asks for.
  static constexpr int kPageSize = 20;
  static constexpr size_t kMaxReloadSize = 200;
  // A list older than this reloads when it appears.
  static constexpr double kStaleSeconds = 120;
  static constexpr double kRowHeight = 110;
  static constexpr double kSectionHeaderHeight = 16;
  static constexpr double kSectionFooterHeight = 0.1;
  static constexpr double kFooterHeight = HomeListFooter::kHeight;

  template <class T>
  static std::shared_ptr<T> create(const plat::ui::Rect& frame, plat::ui::TableViewStyle style) {
    auto list = std::make_shared<T>(frame, style);
    list->setUp();
    return list;
  }
  HomeListTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style);
  ~HomeListTableView() override;

  // The screen that pushes what the list opens; not owned.
  std::shared_ptr<BaseViewController> baseVc() const { return baseVc_.lock(); }
  void setBaseVc(const std::shared_ptr<BaseViewController>& vc) { baseVc_ = vc; }
  // Not owned.
  std::shared_ptr<BQHomeFollowTableViewDelegate> homeDelegate() const { return homeDelegate_.lock(); }
  void setHomeDelegate(const std::shared_ptr<BQHomeFollowTableViewDelegate>& d) { homeDelegate_ = d; }

  // A reload of the first page with 20 records a page.
  void loadData() { loadData(kPageSize); }
  virtual void loadData(int size) = 0;
  // The next page of 20.
  void addData() { addData(kPageSize); }
  virtual void addData(int size) = 0;
  // The stored first page, shown at once.
  virtual void readDefData() = 0;
  // The home tab is about to show this list: reload when stale.
  void viewWillAppear();
  // The footer button: the list of users and courses the user may like.
  void findMore();
  void updateViewForLanguage() override;

  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<plat::ui::View>& footView() const { return footer_.view; }
  const std::shared_ptr<plat::ui::Label>& msg() const { return footer_.msg; }
  const std::shared_ptr<plat::ui::Button>& btnFind() const { return footer_.btnFind; }

  // ---- Delegate ----
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

 protected:
  // The records the list holds.
  virtual size_t recordCount() const = 0;
  void setUp();
  void endRefreshing();
  // After a first page: the button shows unless the page was full.
  void setFindButtonForFirstPage(size_t count);
  // The footer's message for what the list holds.
  void showFooterMessage();
  // The user page of `uid`, pushed from baseVc.
  void openUserPage(const std::string& uid) const;
  // The course, shown from baseVc (presented).
  void openCourse(const std::string& courseId) const;

 private:

  std::weak_ptr<BaseViewController> baseVc_;
  std::weak_ptr<BQHomeFollowTableViewDelegate> homeDelegate_;
  std::shared_ptr<CustomTextNormalHeader> header_;
  HomeListFooter footer_;
};
