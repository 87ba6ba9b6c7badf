// LiveWatchReportList: the sheet in which a viewer reports a live course,
// built from the interface file "LiveWatchReportList": a white 230-point
// sheet (corner radius 5) along the bottom of the screen, its table of the
// reasons the application server offers ("multilive/report/loadTag",
// answered from the response cache for half an hour), in a window of its
// own at the alert level over a black backdrop at alpha 0.4. A tapped
// reason reports the course's teacher ("multilive/report/oprate") and
// closes the sheet, with a thanks toast when the report was taken. A
// touch on the backdrop, a failed reason list (its message toasted) and a
// failed report close it too; closing fades the sheet out over 0.2 s and
// gives the key window back to the application's main window. The window
// holds the sheet while it is open; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseView.h"
#include "app/live/LiveWatchRoomRightMenu.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

class LiveModel;
namespace plat::ui {
class Control;
class Window;
}  // namespace plat::ui

class LiveWatchReportList : public BaseView,
                            public plat::ui::InterfaceFileObject,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public LiveWatchReportListShow {
 public:
  static constexpr const char* kInterfaceFile = "LiveWatchReportList";
  static constexpr const char* kCellId = "LiveWatchRportListCellID";
  static constexpr double kSheetHeight = 230;
  static constexpr double kRowHeight = 50;
  static constexpr double kFadeSeconds = 0.2;
  static constexpr double kBackdropAlpha = 0.4;
  static constexpr const char* kThanksKey = "reportThanks";

  using BaseView::BaseView;
  ~LiveWatchReportList() override;
  // Registers the interface file once.
  static void registerInterfaceFile();

  // Shapes the sheet and opens its window over everything.
  void awakeFromNib() override;
  void show(const std::shared_ptr<LiveModel>& model) override;
  void cancle();
  // The reason list's answer ("content"): one row per element, a text as
  // it stands, anything else as its JSON text; no list gives no rows.
  void takeReasons(const Json::Value& content);

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  std::shared_ptr<plat::ui::TableView> mTableView() const { return mTableView_.lock(); }
  void setMTableView(const std::shared_ptr<plat::ui::TableView>& table) { mTableView_ = table; }
  const std::vector<std::string>& datalist() const { return datalist_; }
  const std::shared_ptr<plat::ui::Window>& mOriginalWindow() const { return mOriginalWindow_; }
  const std::shared_ptr<plat::ui::Control>& mBackgroundView() const { return mBackgroundView_; }

 private:
  std::shared_ptr<plat::ui::Control> mBackgroundView_;
  std::shared_ptr<plat::ui::Window> mOriginalWindow_;
  std::vector<std::string> datalist_;
  std::shared_ptr<LiveModel> livemodel_;
  std::weak_ptr<plat::ui::TableView> mTableView_;
  bool closing_ = false;
};
