/*
 * Builds the settings table and carries out each row's action, from opening sub-pages to clearing
 * the caches and signing out. viewDidLoad makes five option rows for section 0 and one sign-out
 * cell for section 1, and a tap runs the option that makeRow stored in the row. Sub-pages and the
 * action sheet report back through the delegate methods, which pass the result on to LangUtil,
 * LoginMgr, UserMgr or clearCache. Clearing lists the paths first, deletes them on the global work
 * queue and posts each step of progress to the main queue. Callbacks that may outlive the page
 * hold it weakly, or hold only the shared ClearRun.
 */
#include "app/profile/SettingViewController.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BQTabbarButton.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/profile/SetNoticeViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ShowProgressView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace settingpage {
namespace ui = plat::ui;
// Second argument of langForKey for the cancel, confirm and clearing texts; the page's other texts
// are looked up through text(), which passes the key alone.
constexpr const char* kQuilm = "quilm";
// Matched anywhere in a path relative to Caches, so a folder of this name and everything listed
// under it are left out of the deletion list.
constexpr const char* kMessageStore = "msgstore";
// Slept once per path on the work queue: 5000 paths add at least one second to the clearing.
constexpr double kPauseSeconds = 0.0002;
// Seconds the overlay stays up after the last step, so that the full ring can be seen.
constexpr double kOverlayLinger = 1;
constexpr double kPopDelay = 1.5;
std::string text(const char* key) { return LangUtil::langForKey(key); }
ui::Color grey() { return ui::Color::fromBytes(0xF2, 0xF2, 0xF2); }
ui::Window* keyWindow() { return ui::Application::sharedApplication().keyWindow(); }

// The counters the deleting queue and the main queue share.
struct ClearRun {
  // Touched on the main queue only; the work queue merely carries the pointer along.
  std::shared_ptr<ShowProgressView> overlay;
  // Set before the work is queued and not changed afterwards, so the deleting queue can read it
  // without a lock.
  int64_t fileCount = 0;
  std::atomic<int64_t> leftCount{0};
};

// The delayed block owns the run and not the page, so the overlay leaves the window even if the
// settings page has been closed meanwhile.
void removeOverlayLater(const std::shared_ptr<ClearRun>& run) {
  TimeUtil::delayCall(kOverlayLinger, [run] {
    if (run->overlay) run->overlay->removeFromSuperview();
  });
}
}  // namespace settingpage
}  // namespace

// Needs the page to be owned by a shared_ptr already; shared_from_this throws otherwise, so this
// must not be called from a constructor.
std::shared_ptr<SettingViewController> SettingViewController::self() {
  return std::static_pointer_cast<SettingViewController>(shared_from_this());
}

// Appends the row to dataList_, so the order of the calls is the order on screen. The action is a
// member function pointer that runs when the row is tapped.
std::shared_ptr<MyInfoTableViewCell> SettingViewController::makeRow(bool bottomLine,
                                                                     void (SettingViewController::*action)()) {
  auto cell = std::make_shared<MyInfoTableViewCell>();
  cell->valueLabel()->setText("");
  cell->bottomLine()->setHidden(!bottomLine);
  // A strong pointer here would form a cycle, page to dataList_ to cell to option and back to the
  // page, and none of them would ever be freed.
  std::weak_ptr<SettingViewController> weak = self();
  cell->setOption([weak, action] {
    if (auto s = weak.lock()) ((*s).*action)();
  });
  dataList_.push_back(cell);
  return cell;
}

void SettingViewController::viewDidLoad() {
  namespace sp = settingpage;
  BaseViewController::viewDidLoad();
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  view()->setBackgroundColor(sp::grey());
  plat::ui::Rect tableFrame = view()->bounds();
  // The table starts below the top bar and loses the same height: with bounds 667 high and a
  // viewTop of 64 it gets y 64 and height 603, so its bottom edge stays at the view's.
  tableFrame.origin.y = viewTop();
  tableFrame.size.height -= viewTop();
  contentTableView_ = std::make_shared<plat::ui::TableView>(tableFrame);
  contentTableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  contentTableView_->setBackgroundColor(sp::grey());
  contentTableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  auto me = self();
  contentTableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  contentTableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  view()->addSubview(contentTableView_);
  // makeRow only appends, so a second load without this would list the rows twice.
  dataList_.clear();
  noticeCell_ = makeRow(true, &SettingViewController::goNotice);
  languageCell_ = makeRow(true, &SettingViewController::goLanguage);
  feedbackCell_ = makeRow(true, &SettingViewController::goFeedback);
  clearCatheCell_ = makeRow(true, &SettingViewController::askClearCache);
  // The last row of the section goes without its bottom line.
  aboutAppCell_ = makeRow(false, &SettingViewController::goAbout);
  // The sign-out cell stays out of dataList_, since section 1 is answered separately by the data
  // source methods and the tap handler.
  logOutCell_ = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, "logOutCell");
  logOutCell_->setFrame({{0, 0}, {width, kRowHeight}});
  logOutLab_ = std::make_shared<plat::ui::Label>(plat::ui::Rect{{0, 2}, {width, kRowHeight}});
  logOutLab_->setFont(plat::ui::Font::systemFontOfSize(16));
  logOutLab_->setTextColor(plat::ui::Color::fromBytes(0x5A, 0x5A, 0x5A));
  logOutLab_->setTextAlignment(plat::ui::TextAlignment::Center);
  logOutCell_->contentView()->addSubview(logOutLab_);
  // Has to follow the creation of all rows and of logOutLab_, because their texts are set only
  // there; the reload then shows them.
  updateViewForLanguage();
  contentTableView_->reloadData();
}

void SettingViewController::updateViewForLanguage() {
  namespace sp = settingpage;
  setTitle(sp::text("Setting"));
  // Before viewDidLoad has made the rows, only the title can be set. noticeCell_ stands for all
  // the labels, which are created together and before the first call that fills them.
  if (!noticeCell_) return;
  noticeCell_->keyLabel()->setText(sp::text("Notice"));
  languageCell_->keyLabel()->setText(sp::text("Multiple Language"));
  feedbackCell_->keyLabel()->setText(sp::text("Feedback"));
  clearCatheCell_->keyLabel()->setText(sp::text("clear_cache"));
  aboutAppCell_->keyLabel()->setText(sp::text("About"));
  logOutLab_->setText(sp::text("Logout"));
}

int SettingViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == 0 ? static_cast<int>(dataList_.size()) : 1;
}

std::shared_ptr<plat::ui::TableViewCell> SettingViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  if (path.section == 1) return logOutCell_;
  // The row number is the index in dataList_; at() throws for a row outside the list instead of
  // reading past it.
  return dataList_.at(path.row);
}

// These heights must agree with the strip built in tableViewViewForHeaderInSection: 10 above the
// options, 22 above the sign-out cell.
std::optional<double> SettingViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  return section == 0 ? 10 : 22;
}

std::shared_ptr<plat::ui::View> SettingViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                       int section) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto strip = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {width, section == 0 ? 10.0 : 22.0}});
  strip->setBackgroundColor(settingpage::grey());
  return strip;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                             const plat::ui::IndexPath& path) {
  // Done first, so that the highlight fades whichever branch follows, including the early return
  // for signing out.
  table.deselectRowAtIndexPath(path, true);
  if (path.section == 1) {
    doLogOut();
    return;
  }
  // A row beyond the list or without an option is ignored.
  if (static_cast<size_t>(path.row) < dataList_.size() && dataList_[path.row]->option()) dataList_[path.row]->option()();
}

void SettingViewController::goNotice() {
  auto page = std::make_shared<SetNoticeViewController>();
  // The title is taken from the row's label, so it is in the language the row shows at the moment.
  page->setTitle(noticeCell_->keyLabel()->text());
  pushViewController(page, true);
}

// Compares the saved language with each entry's "key": with keys "en" and "zh" and "zh" saved, the
// result is 1. Without a saved language, with a value that is not an array or with no match, it
// falls back to 0.
int64_t SettingViewController::currentLanguageIndex(const Json::Value& languages) {
  const std::optional<std::string> current = LangUtil::userLanguage();
  // current is tested before the body dereferences it, so an unset language ends the loop at once.
  for (Json::ArrayIndex i = 0; current && languages.isArray() && i < languages.size(); ++i) {
    const Json::Value& key = languages[i]["key"];
    if (key.isString() && key.asString() == *current) return i;
  }
  return 0;
}

void SettingViewController::goLanguage() {
  const Json::Value languages = LangUtil::getLanguageArray();
  auto select = std::make_shared<SelectViewController>();
  select->setTitle(languageCell_->keyLabel()->text());
  select->setDelegate(std::static_pointer_cast<SelectViewControllerDelegate>(self()));
  std::vector<Json::Value> list;
  for (const Json::Value& entry : languages) list.push_back(entry);
  select->setDataList(std::move(list));
  // The index is found in the same array the list was copied from, in the same order, so it points
  // at the right row of the selection page.
  select->setSelectedIndex(currentLanguageIndex(languages));
  pushViewController(select, true);
}

// Data without a string "key" changes nothing. Otherwise the choice is set through LangUtil first
// and then sent as the account setting "language".
void SettingViewController::selectDidFinish(const plat::ui::IndexPath&, const Json::Value& data) {
  if (!data.isObject() || !data["key"].isString()) return;
  const std::string key = data["key"].asString();
  LangUtil::setUserlanguage(key);
  Json::Value setting(Json::objectValue);
  setting["language"] = key;
  // Both callbacks are null, so the page neither waits for the server nor reports its answer.
  LoginMgr::sharedInstance().setUserSetting(setting, nullptr, nullptr);
}

void SettingViewController::goFeedback() {
  namespace sp = settingpage;
  auto editor = std::make_shared<TextAreaViewController>();
  editor->setTitle(feedbackCell_->keyLabel()->text());
  editor->setContent("");
  editor->setRightMenuText(sp::text("Submit"));
  editor->setMaxCount(kFeedbackMax);
  editor->setNotNullTip(sp::text("feedbackNoNull"));
  // The limit is filled into the translated text, so the tip names the same number, 400, that
  // setMaxCount receives.
  editor->setMaxLengthTip(LangUtil::fill(sp::text("Can not max than %d word"), {std::to_string(kFeedbackMax)}));
  editor->setDelegate(std::static_pointer_cast<TextAreaViewControllerDelegate>(self()));
  pushViewController(editor, true);
}

// Success is answered with a thank-you tip; no failure callback is given, so this page shows
// nothing for a failed sending.
void SettingViewController::editTextAreaDidFinish(const std::string& text) {
  UserMgr::sharedInstance().feedback(
      text, [](const Json::Value&) { plat::ui::Toast::tip(settingpage::text("Thanks Your Tips")); }, nullptr);
}

void SettingViewController::askClearCache() {
  namespace sp = settingpage;
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     LangUtil::langForKey("cancel", sp::kQuilm), std::nullopt,
                                     {LangUtil::langForKey("comfirm_btn_tip", sp::kQuilm)});
  // The tag lets the delegate method tell this sheet from others that might share the delegate.
  sheet->setTag(kClearSheetTag);
  sheet->showInView(view().get());
}

void SettingViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  // Index 1 leaves the caches alone; any other index from this sheet starts the clearing.
  if (sheet.tag() == kClearSheetTag && buttonIndex != 1) clearCache();
}

std::vector<std::string> SettingViewController::countOfCache() {
  namespace sp = settingpage;
  std::vector<std::string> paths;
  const std::string caches = plat::AppPaths::caches();
  bool isDir = false;
  if (plat::FileManager::fileExists(caches, &isDir) && isDir) {
    // A folder that cannot be listed counts as empty, so the other folder is still collected.
    for (const std::string& rel : plat::FileManager::subpathsOfDirectory(caches).value_or(std::vector<std::string>{})) {
      if (rel.find(sp::kMessageStore) == std::string::npos) paths.push_back(caches + "/" + rel);
    }
  }
  const std::string temporary = plat::AppPaths::temporary();
  if (plat::FileManager::fileExists(temporary, &isDir) && isDir) {
    for (const std::string& rel : plat::FileManager::subpathsOfDirectory(temporary).value_or(std::vector<std::string>{})) {
      paths.push_back(temporary + "/" + rel);
    }
  }
  return paths;
}

// Runs on the main thread up to the async call: it puts up the overlay, lists the paths and sets
// the counters, and hands only the deletions to the work queue.
void SettingViewController::clearCache() {
  namespace sp = settingpage;
  auto run = std::make_shared<sp::ClearRun>();
  run->overlay = ShowProgressView::create();
  showProgressView_ = run->overlay;
  if (run->overlay) {
    run->overlay->setFrame(plat::ui::Screen::mainScreen().bounds());
    if (auto label = run->overlay->uploadLabel()) label->setText(LangUtil::langForKey("clearing_cache", sp::kQuilm));
    if (auto window = sp::keyWindow()) window->addSubview(run->overlay);
  }
  std::vector<std::string> paths = countOfCache();
  // Both counters must be set before the work is queued, since the worker divides by fileCount and
  // counts leftCount down from it.
  run->fileCount = static_cast<int64_t>(paths.size());
  run->leftCount = run->fileCount;
  // The recent locations are dropped even when there is no file to delete.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kLocalModelHistoryKey);
  plat::UserDefaults::standardUserDefaults().synchronize();
  // With no paths the loop below would never post a last step, and the overlay would stay on the
  // window for good.
  if (paths.empty()) {
    sp::removeOverlayLater(run);
    return;
  }
  plat::WorkQueue::global().async([run, paths = std::move(paths)] {
    for (size_t i = 0; i < paths.size(); ++i) {
      // A short pause per path lets the ring move visibly.
      std::this_thread::sleep_for(std::chrono::duration<double>(sp::kPauseSeconds));
      // The result is not looked at, so a path that is already gone, for example with its parent
      // folder, still counts as a step and the ring reaches the end.
      plat::FileManager::removeItem(paths[i]);
      const int64_t left = --run->leftCount;
      // With four paths, the first deletion leaves 3, so progress is (4 - 3) / 4 = 0.25 and the
      // label reads "25%".
      const double progress = static_cast<double>(run->fileCount - left) / static_cast<double>(run->fileCount);
      const bool last = i + 1 == paths.size();
      // Views may be changed on the main thread only. The values are copied into each block, so a
      // later step cannot alter one still waiting.
      plat::postToMain([run, progress, last] {
        if (run->overlay) {
          if (auto ring = run->overlay->shapeLayerProgress()) ring->setStrokeEnd(progress);
          if (auto label = run->overlay->percentLabel()) {
            char percent[16];
            std::snprintf(percent, sizeof percent, "%0.0f%%", progress * 100);
            label->setText(percent);
          }
        }
        // Posted with the final step, so the removal is timed from the moment the ring is set to
        // full.
        if (last) sp::removeOverlayLater(run);
      });
    }
  });
}

void SettingViewController::goAbout() {
  auto page = std::make_shared<AboutAppViewController>();
  page->setTitle(aboutAppCell_->keyLabel()->text());
  pushViewController(page, true);
}

void SettingViewController::doLogOut() {
  namespace sp = settingpage;
  std::weak_ptr<SettingViewController> weak = self();
  auto alert = BQCustomAlertView::create("", sp::text("logout will not get notice"), {}, sp::text("Exit"),
                                         LangUtil::langForKey("cancel", sp::kQuilm), 2);
  alert->setBtnClick([weak](int64_t index) {
    // Index 0 is the Exit button; every other choice leaves the user signed in.
    if (index != 0) return;
    LoginMgr::sharedInstance().logoutWithcompletionBlock(
        [weak](const Json::Value& envelope) {
          const Json::Value& code = envelope.isObject() ? envelope["code"] : Json::Value::nullSingleton();
          // The code may arrive as a number or as a string: 5 and "5" are failures, while 0 and
          // "0" go on. A missing code is null, neither numeric nor a string, and goes on as well.
          if (code.isNumeric() ? code.asInt64() != 0 : (code.isString() && code.asString() != "0")) {
            plat::ui::Toast::tip(sp::text("Exit fail"));
            return;
          }
          if (auto* window = sp::keyWindow()) {
            UserUtil::sharedInstance().shodErodi(window->rootViewController());
          }
          // The page is held weakly during the wait; if it has gone by then, there is nothing to
          // pop and the tabs are left alone.
          TimeUtil::delayCall(sp::kPopDelay, [weak] {
            auto s = weak.lock();
            if (!s) return;
            // Read before the pop, because a page taken off the navigation stack may no longer
            // find its tab controller.
            plat::ui::TabBarController* tabs = s->tabBarController();
            if (auto* nav = s->navigationController()) nav->popViewControllerAnimated(false);
            // The first tab through its own button, as a tap selects it,
            // so that the lit button is the tab shown.
            auto* bar = dynamic_cast<BQTabBarController*>(tabs);
            if (bar && !bar->tabButtons().empty()) {
              bar->btnClick(*bar->tabButtons().front());
            } else if (tabs) {
              tabs->setSelectedIndex(0);
            }
          });
        },
        [](const std::string&) { plat::ui::Toast::tip(sp::text("Fail for net")); });
  });
  alert->show();
}
