/*
 * Fills the shared home card from one BQHomeHotModel. Two static functions choose the label prefix
 * and the about text, and setModel passes these and the record's other values to the base card's
 * setters. Row heights come from a separate measuring cell that lays out the same about text, so a
 * change to aboutFor alters both what is drawn and what is measured.
 */
#include "app/home/home/BQHomeHotTableViewCell.h"

#include "app/home/home/BQHomeHotModel.h"
#include "platform/ui/Label.h"

namespace homehotcell {
constexpr int kReplay = 2;
constexpr int kLiveClass = 1;
constexpr int kOnline = 1;
constexpr const char* kDefaultAboutKey = "DefaulfGoodsAbout";
constexpr const char* kMeasureIdentifier = "cell";

bool showsCourse(const BQHomeHotModel& m) {
  return m.multilive_status == kLiveClass || m.live_status == kReplay;
}
}  // namespace homehotcell

BQHomeHotTableViewCell::BQHomeHotTableViewCell(plat::ui::TableViewCellStyle, std::string reuseIdentifier)
    : HomeCardCell(std::move(reuseIdentifier), false) {}

std::optional<HomeCardCell::Prefix> BQHomeHotTableViewCell::prefixFor(const BQHomeHotModel& m) {
  using namespace homehotcell;
  // Replay is tested before live: with live_status 2 and multilive_status 1 the row reads
  // "Highlights", or "super_back_play" for a superstudent record.
  if (m.live_status == kReplay && m.is_superstudent) return Prefix{"super_back_play", replayColor()};
  if (m.live_status == kReplay) return Prefix{"Highlights", replayColor()};
  if (m.multilive_status == kLiveClass && m.is_superstudent) return Prefix{"super_living", liveColor()};
  if (m.multilive_status == kLiveClass && m.course_unit_price != 0) return Prefix{"Living", liveColor()};
  // Reached only by a live class with price 0 that is not a superstudent one.
  if (m.multilive_status == kLiveClass) return Prefix{"publicLiving", liveColor()};
  if (m.online_status == kOnline && isTeacher(m.user_type)) return Prefix{"exclusive1to1", oneToOneColor()};
  return std::nullopt;
}

std::string BQHomeHotTableViewCell::aboutFor(const BQHomeHotModel& m) {
  using namespace homehotcell;
  if (showsCourse(m)) return m.course_title;
  // An online teacher, and any other record likewise: the topic.
  return m.good_topic.empty() ? text(kDefaultAboutKey) : m.good_topic;
}

void BQHomeHotTableViewCell::setModel(const std::shared_ptr<BQHomeHotModel>& model) {
  model_ = model;
  // A null model is stored but the views keep their previous content; tappedUid then gives an
  // empty string.
  if (!model) return;
  setTime(model->create_time);
  showBadges(model->vip_status, model->user_type, model->had_superstudent_qualify);
  showPerson(model->nickname, model->job_title, model->user_type, model->avatar);
  setAbout(aboutFor(*model));
  setLabelStr();
}

void BQHomeHotTableViewCell::setLabelStr() {
  if (!model_) return;
  setLabelLine(labelBase(model_->label, model_->user_type), prefixFor(*model_));
}

void BQHomeHotTableViewCell::setHeigetWithModel(const BQHomeHotModel& model) {
  setAbout(aboutFor(model));
  // Swaps the single line counted in kHomeCardHeight for the real label height: one line of 20 and
  // a label of 40 make the card 20 points taller.
  const double withoutAbout = kHomeCardHeight - aboutOneLineHeight_;
  setCardHeight(withoutAbout + aboutLabel()->frame().size.height);
}

double BQHomeHotTableViewCell::heightForContent(const BQHomeHotModel& model) {
  // Made once, kept for the process.
  static auto* measuring = new std::shared_ptr<BQHomeHotTableViewCell>(std::make_shared<BQHomeHotTableViewCell>(
      plat::ui::TableViewCellStyle::Default, homehotcell::kMeasureIdentifier));
  (*measuring)->setHeigetWithModel(model);
  // Adding the origin includes the space above the card in the row height.
  const auto& card = (*measuring)->contView()->frame();
  return card.origin.y + card.size.height;
}

std::string BQHomeHotTableViewCell::tappedUid() const { return model_ ? model_->uid : std::string(); }
