/*
 * Sets up a table that acts as its own data source and delegate, with a refresh header and a
 * footer, and leaves loading and record keeping to subclasses. Construction takes two steps,
 * because setUp needs the shared pointer that exists only once the object is made and also calls
 * into the subclass. From then on the header, the return to the screen and a language change all
 * lead to the subclass's loadData. The screen and the home delegate are held weakly, so actions
 * that need them look them up at the time of use.
 */
#include "app/home/home/HomeListTableView.h"

#include <algorithm>

#include "app/account/UserUtil.h"
#include "app/core/BaseViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/home/home/HomeCardCell.h"
#include "app/live/LiveUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

namespace homelist {
constexpr const char* kNoRecordsKey = "homeMidTitle";
constexpr const char* kNoMoreKey = "NoMore";
constexpr const char* kFindKey = "FindInterestedBtn";
// The interest list of the feed screens.
constexpr int32_t kInterestListType = 5;
constexpr double kMessageTop = 45;
constexpr int kMessageFont = 14;
constexpr double kButtonInset = 24;
constexpr double kButtonGap = 20;
constexpr double kButtonHeight = 45;
constexpr double kButtonFont = 15;
constexpr double kButtonRadius = 3;

plat::ui::Color messageColor() { return plat::ui::Color::fromBytes(159, 159, 159); }
plat::ui::Color buttonTitleColor() { return plat::ui::Color::fromBytes(242, 173, 46); }
}  // namespace homelist

HomeListTableView::HomeListTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : BQTableView(frame, style) {}

HomeListTableView::~HomeListTableView() = default;

void HomeListTableView::setUp() {
  // A shared pointer to the list is needed here, so this cannot run from the constructor.
  auto self = std::static_pointer_cast<HomeListTableView>(shared());
  setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  // The list owns the header and the header owns this block; a weak pointer keeps that from
  // becoming a cycle.
  std::weak_ptr<HomeListTableView> weak = self;
  header_ = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto list = weak.lock()) list->loadData();
  });
  header_->installIn(*this);
  // The plain pointer relies on the list outliving the taps on its own footer.
  footer_ = HomeListFooter::build(*this, bounds().width(), [this] { findMore(); });
  setTableFooterView(footer_.view);
  // Comes last because the subclass's code runs here and may already use the header and the
  // footer.
  readDefData();
}

HomeListFooter HomeListFooter::build(const BQTableView& table, double width, std::function<void()> action) {
  using namespace homelist;
  HomeListFooter footer;
  footer.view = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, width, kHeight));
  footer.msg = table.createLableWithText(HomeCardCell::text(kNoRecordsKey), kMessageFont);
  footer.msg->setTextColor(messageColor());
  footer.msg->setFrame(plat::ui::Rect(0, kMessageTop, width, footer.msg->frame().height()));
  footer.msg->setTextAlignment(plat::ui::TextAlignment::Center);
  footer.view->addSubview(footer.msg);
  footer.btnFind = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  // The button is placed from the message's real bottom edge. With a message 20 points high it
  // starts at 45 + 20 + 20 = 85 and ends at 130, inside the 175 of the footer; on a 320-point list
  // it is 272 wide.
  footer.btnFind->setFrame(plat::ui::Rect(kButtonInset, footer.msg->frame().maxY() + kButtonGap,
                                          width - 2 * kButtonInset, kButtonHeight));
  footer.setButtonTitle();
  footer.btnFind->setTitleColor(buttonTitleColor(), plat::ui::kControlStateNormal);
  footer.btnFind->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kButtonFont));
  footer.btnFind->setBackgroundImage(ImageUtil::createImageWithColor(plat::ui::Color::whiteColor()),
                                     plat::ui::kControlStateNormal);
  footer.btnFind->layer().setCornerRadius(kButtonRadius);
  footer.btnFind->layer().setMasksToBounds(true);
  footer.btnFind->addTarget(&table, [action = std::move(action)](plat::ui::Control&) { action(); },
                            plat::ui::kControlEventTouchUpInside);
  footer.view->addSubview(footer.btnFind);
  return footer;
}

void HomeListFooter::showMessage(bool hasRecords) const {
  msg->setText(HomeCardCell::text(hasRecords ? homelist::kNoMoreKey : homelist::kNoRecordsKey));
}

void HomeListFooter::setButtonTitle() const {
  btnFind->setTitle(HomeCardCell::text(homelist::kFindKey), plat::ui::kControlStateNormal);
}

void HomeListTableView::viewWillAppear() {
  // Both times are in seconds. An age of exactly 120 still counts as fresh.
  if (plat::Clock::current().unixSeconds() - updateTime() <= kStaleSeconds) return;
  // Asks for as many records as are shown, so that a list paged down to 60 is not cut back to 20;
  // one of 350 asks for 200.
  loadData(static_cast<int>(std::min(recordCount(), kMaxReloadSize)));
}

void HomeListTableView::findMore() {
  auto vc = baseVc();
  // The screen may be gone by now, in which case the tap has no effect.
  if (!vc) return;
  auto list = std::make_shared<BQDynamicListViewController>();
  list->setType(homelist::kInterestListType);
  vc->pushViewController(list, true);
}

// The texts change at once from what the list holds now. The reload that follows asks for the
// first 20 records, however many were shown before.
void HomeListTableView::updateViewForLanguage() {
  showFooterMessage();
  footer_.setButtonTitle();
  header_->prepare();
  loadData();
}

void HomeListTableView::showFooterMessage() {
  footer_.showMessage(recordCount() > 0);
}

void HomeListTableView::setFindButtonForFirstPage(size_t count) {
  // A full page of 20 suggests that more records follow, so the button stays away; 19 or none
  // means that the list has ended and the button is offered.
  footer_.btnFind->setHidden(count == static_cast<size_t>(kPageSize));
}

void HomeListTableView::endRefreshing() { header_->endRefreshing(); }

void HomeListTableView::openUserPage(const std::string& uid) const {
  auto vc = baseVc();
  // Pushing needs both a living screen and a navigation controller around it.
  if (!vc || !vc->navigationController()) return;
  UserUtil::sharedInstance().goHomeUserIndexWithVc(*vc->navigationController(), uid);
}

void HomeListTableView::openCourse(const std::string& courseId) const {
  // The temporary shared pointer lives until the call returns, so the screen cannot go away during
  // it. A screen that is already gone is passed on as null.
  LiveUtil::sharedInstance().onCourseClickWithCourseID(courseId, baseVc().get(), false);
}

std::optional<double> HomeListTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath&) {
  return kRowHeight;
}

std::optional<double> HomeListTableView::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kSectionHeaderHeight;
}

std::optional<double> HomeListTableView::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  // Kept just above zero, since UIKit's grouped tables take 0 as a request for their default
  // height.
  return kSectionFooterHeight;
}

void HomeListTableView::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  if (auto d = homeDelegate()) d->scrollViewDidScrollHome(scrollView);
}
