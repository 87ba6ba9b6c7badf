// FindteacherViewController: the find-a-teacher tab's root. One vertical
// scroll view with a pull to refresh holds the advert carousel, the row of
// live classes, the row of teachers online for a lesson, one turned,
// left-to-right strip of member cards per teaching label and a strip of
// recommended courses; the screen is the data source and delegate of all
// the strips, told apart by their tags, and rebuilds the whole tree from
// its lists after every default-content answer (and once at start from the
// cached label sections).
//
// Its data: the configuration ("v3/discovery/getConfig", stored per user
// under "SELECTLABLEID" + login uid, with the user's own label choice kept
// across a pull to refresh) and the default content ("/v3/discovery/
// loadDefault" for the stored label, only the label sections cached in
// "findhomepage.plist"); the red points of the filter button and of the tab
// from the configuration's versions; follow changes ("ATTENTIONCHANCE")
// applied to the listed teachers one every 0.3 s; and, for a teacher,
// lesson invitations ("201" notices: fresh ones for this user open the
// lesson 3 s later unless a "204" cancelled the room meanwhile, kept under
// "waitinglist" + login uid; in the background a local alert). Its taps
// open the search, the label choice, the user pages, the label's related
// users, the feed lists, the online teachers, the courses and the adverts'
// targets.
//
// Made once by the tab bar, which loads its view at start-up, so the cache
// read, the invitation observer and the first configuration request start
// then. Lives as long as the tab bar; main thread.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseTableViewController.h"
#include "app/home/find/FilterViewController.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/FindTexts.h"
#include "app/home/find/FindteacherDelegates.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/home/find/WJAdvertCircle.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

class BQDynamicModel;
class CustomTextNormalHeader;

namespace plat::ui {
class Button;
class ImageView;
class ScrollView;
class View;
}  // namespace plat::ui

inline constexpr const char* kFindConfigApi = "v3/discovery/getConfig";
inline constexpr const char* kFindDefaultApi = "/v3/discovery/loadDefault";
// The stored configuration's key is this prefix followed by the login uid.
inline constexpr const char* kFindConfigKeyPrefix = "SELECTLABLEID";
inline constexpr const char* kFindTopRedPointKey = "FindTopRedPoint";
// The response-cache name of the cached label sections.
inline constexpr const char* kFindSectionsCacheName = "findhomepage.plist";

class FindteacherViewController : public BaseTableViewController,
                                  public FilterViewControllerDelegate,
                                  public finddelegate,
                                  public findteacherdelegate,
                                  public adscrollviewdelegate,
                                  public GoodTeacherdelegate,
                                  public WJAdvertClickDelegate {
 public:
  // Follow changes are applied one at a time, this often.
  static constexpr double kFollowTickSeconds = 0.3;
  // An accepted invitation opens its lesson this long after it came.
  static constexpr double kInvitationDelaySeconds = 3;
  // The tree is rebuilt this long after a default-content answer.
  static constexpr double kRebuildDelaySeconds = 0.5;
  static constexpr const char* kPageSize = "15";
  static constexpr int kConfigTag = 1000;
  // The row buttons' tags.
  static constexpr int64_t kLiveRowTag = 1;
  static constexpr int64_t kOnlineRowTag = 2;
  // A card's select tag is its section times this plus its index.
  static constexpr int64_t kCardTagPerSection = 100;
  static constexpr double kSectionHeight = 189;
  static constexpr double kCourseSectionHeight = 295;
  static constexpr double kRowHeight = 45;
  static constexpr double kGap = 5;
  static constexpr double kCourseItemWidth = 163;
  // The margin before the first and after the last item of a strip.
  static constexpr double kStripMargin = 15;

  FindteacherViewController();
  ~FindteacherViewController() override;

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;
  bool needTabBar() override { return true; }

  // ---- Loading ----
  // YES: the server's default label replaces the user's choice.
  void getConfig(bool resetLabel);
  void loaddata();
  // An accepted default content: the lists replaced, the label sections
  // cached, the tree rebuilt shortly after.
  void applyDefaultContent(const Json::Value& content);
  void firstload();
  void reloaddata();
  void DiQu();

  // ---- Red points ----
  void resetRedPoint();

  // ---- Follow changes ----
  void datachance(const plat::Notification& notification);
  void setdata();
  void formacdata();

  // ---- Invitations ----
  void inv(const plat::Notification& notification);
  void registerLocalNotification(const Json::Value& invitation);
  void goAvpair(const Json::Value& invitation);

  // ---- Taps ----
  void left();
  void right();
  void searchbtn();
  void didFinishFilterViewController(const std::string& labelId) override;
  void clickWithUrl(const std::string& url) override;
  void adbtn(const Json::Value& advert) override;
  void btnmore(plat::ui::Button& sender);
  void btnlive(plat::ui::Button& sender) override;
  void btn(plat::ui::Button& sender) override;
  void btnselect(const Json::Value& teacher) override;
  void thebtn(plat::ui::Button& sender) override;
  // No strip sends it: nothing.
  void search(plat::ui::Control& sender) override;

  // ---- The view tree ----
  void resetscrollview();
  void addtableview();
  // Draws a row's avatars: live classes (`isliving`) or teachers.
  void setliving(const std::vector<std::shared_ptr<BQDynamicModel>>& living, plat::ui::View& row);
  void setliving(const Json::Value& teachers, plat::ui::View& row);
  // Replaces the row's picture views (all but the arrow, tag 20) with one
  // ringed round avatar per stored picture path, the last one rightmost.
  static void layAvatars(plat::ui::View& row, const std::vector<std::string>& pictures);

  // ---- The strips ----
  int numberOfSectionsInTableView(plat::ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView& tableView,
                                                                   int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForFooterInSection(plat::ui::TableView& tableView,
                                                                   int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  // ---- What it holds ----
  const Json::Value& arraysection() const { return arraysection_; }
  const Json::Value& arraybest() const { return arraybest_; }
  const Json::Value& adlist() const { return adlist_; }
  const std::vector<std::shared_ptr<BQDynamicModel>>& arrayliving() const { return arrayliving_; }
  const Json::Value& array1V1() const { return array1V1_; }
  const Json::Value& datadic() const { return datadic_; }
  size_t pendingFollowChanges() const { return theresdataarry_.size(); }
  double theweith() const { return theweith_; }
  double rowhight() const { return rowhight_; }
  double JG() const { return JG_; }
  const std::shared_ptr<plat::ui::ImageView>& red() const { return red_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollview() const { return scrollview_; }
  const std::shared_ptr<WJAdvertCircle>& adview() const { return adview_; }
  const std::shared_ptr<plat::ui::View>& theview() const { return theview_; }
  const std::shared_ptr<plat::ui::View>& theAVpairview() const { return theAVpairview_; }
  const std::shared_ptr<plat::ui::Button>& entolive() const { return entolive_; }
  const std::shared_ptr<plat::ui::Button>& entoAVpairList() const { return entoAVpairList_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  // The section views of the tree shown, in order, with the strip and the
  // "all" button of each (null once the tree is replaced).
  std::shared_ptr<plat::ui::View> sectionView(size_t index) const;
  std::shared_ptr<plat::ui::TableView> strip(size_t index) const;
  std::shared_ptr<plat::ui::Button> moreButton(size_t index) const;
  size_t sectionCount() const { return sections_.size(); }

  // The signed-in user's stored configuration (null when none).
  static Json::Value storedConfig();

 private:
  std::shared_ptr<FindteacherViewController> self();
  void initdefault();
  void addNotific();
  void registerFirstAppearanceObservers();
  void setBarButtonsEnabled(bool enabled);
  void setRightButton(bool shown);
  void endRefreshing();
  void applyConfig(const Json::Value& content, bool resetLabel);
  std::string storedLabelId() const;
  std::shared_ptr<plat::ui::View> makeRow(double y, const char* titleKey, int64_t tag,
                                          std::shared_ptr<plat::ui::Button>* button);
  void addSection(size_t index, double y);
  int labelSectionCount() const;
  void pushList(int32_t type, bool live);

  Json::Value arraysection_{Json::arrayValue};
  Json::Value arraybest_{Json::arrayValue};
  Json::Value adlist_{Json::arrayValue};
  std::vector<std::shared_ptr<BQDynamicModel>> arrayliving_;
  Json::Value array1V1_{Json::arrayValue};
  std::deque<Json::Value> theresdataarry_;
  bool resting_ = false;
  double theweith_ = 0;
  double rowhight_ = 0;
  double JG_ = 0;
  Json::Value datadic_;
  bool viewLoaded_ = false;
  plat::Timer timer_;

  std::shared_ptr<plat::ui::ImageView> red_;
  std::shared_ptr<plat::ui::ScrollView> scrollview_;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<WJAdvertCircle> adview_;
  std::shared_ptr<plat::ui::View> theview_;
  std::shared_ptr<plat::ui::View> theAVpairview_;
  std::shared_ptr<plat::ui::Button> entolive_;
  std::shared_ptr<plat::ui::Button> entoAVpairList_;
  // Held by the tree, not by the screen.
  struct SectionViews {
    std::weak_ptr<plat::ui::View> view;
    std::weak_ptr<plat::ui::TableView> strip;
    std::weak_ptr<plat::ui::Button> more;
  };
  std::vector<SectionViews> sections_;
};
