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
  auto self = std::static_pointer_cast<HomeListTableView>(shared());
  setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  std::weak_ptr<HomeListTableView> weak = self;
  header_ = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto list = weak.lock()) list->loadData();
  });
  header_->installIn(*this);
  buildFooter();
  readDefData();
}

void HomeListTableView::buildFooter() {
  using namespace homelist;
  const double width = bounds().width();
  footView_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, width, kFooterHeight));
  msg_ = createLableWithText(HomeCardCell::text(kNoRecordsKey), kMessageFont);
  msg_->setTextColor(messageColor());
  msg_->setFrame(plat::ui::Rect(0, kMessageTop, width, msg_->frame().height()));
  msg_->setTextAlignment(plat::ui::TextAlignment::Center);
  footView_->addSubview(msg_);
  btnFind_ = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  btnFind_->setFrame(plat::ui::Rect(kButtonInset, msg_->frame().maxY() + kButtonGap, width - 2 * kButtonInset,
                                    kButtonHeight));
  btnFind_->setTitle(HomeCardCell::text(kFindKey), plat::ui::kControlStateNormal);
  btnFind_->setTitleColor(buttonTitleColor(), plat::ui::kControlStateNormal);
  btnFind_->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kButtonFont));
  btnFind_->setBackgroundImage(ImageUtil::createImageWithColor(plat::ui::Color::whiteColor()),
                               plat::ui::kControlStateNormal);
  btnFind_->layer().setCornerRadius(kButtonRadius);
  btnFind_->layer().setMasksToBounds(true);
  btnFind_->addTarget(this, [this](plat::ui::Control&) { findMore(); }, plat::ui::kControlEventTouchUpInside);
  footView_->addSubview(btnFind_);
  setTableFooterView(footView_);
}

void HomeListTableView::viewWillAppear() {
  if (plat::Clock::current().unixSeconds() - updateTime() <= kStaleSeconds) return;
  loadData(static_cast<int>(std::min(recordCount(), kMaxReloadSize)));
}

void HomeListTableView::findMore() {
  auto vc = baseVc();
  if (!vc) return;
  auto list = std::make_shared<BQDynamicListViewController>();
  list->setType(homelist::kInterestListType);
  vc->pushViewController(list, true);
}

void HomeListTableView::updateViewForLanguage() {
  showFooterMessage();
  btnFind_->setTitle(HomeCardCell::text(homelist::kFindKey), plat::ui::kControlStateNormal);
  header_->prepare();
  loadData();
}

void HomeListTableView::showFooterMessage() {
  msg_->setText(HomeCardCell::text(recordCount() > 0 ? homelist::kNoMoreKey : homelist::kNoRecordsKey));
}

void HomeListTableView::setFindButtonForFirstPage(size_t count) {
  btnFind_->setHidden(count == static_cast<size_t>(kPageSize));
}

void HomeListTableView::endRefreshing() { header_->endRefreshing(); }

void HomeListTableView::openUserPage(const std::string& uid) const {
  auto vc = baseVc();
  if (!vc || !vc->navigationController()) return;
  UserUtil::sharedInstance().goHomeUserIndexWithVc(*vc->navigationController(), uid);
}

void HomeListTableView::openCourse(const std::string& courseId) const {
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
  return kSectionFooterHeight;
}

void HomeListTableView::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  if (auto d = homeDelegate()) d->scrollViewDidScrollHome(scrollView);
}
