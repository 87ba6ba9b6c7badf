/*
 * Turns a server entry into a record ready for display. initWithDic fills the fields from the
 * entry and then from the JSON texts nested in it, after which setDisplay chooses titles, second
 * line and icon or avatar by type. The row height is measured later, on first request, from the
 * title that setDisplay left, so that step has to come first. Readers should take the title from
 * titleString, since a styled notice leaves titleText empty.
 */
#include "app/chat/BQNoticeModel.h"

#include <algorithm>
#include <optional>

#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/TimeUtil.h"
#include "platform/Json.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

// Only the server's fields are listed; the display fields stay out and are worked out in
// setDisplay and initWithDic.
PLAT_RECORD_FIELDS(BQNoticeModel, BaseModel, PLAT_FIELD(create_time), PLAT_FIELD(content), PLAT_FIELD(type),
                   PLAT_FIELD(nickname), PLAT_FIELD(course_title), PLAT_FIELD(remark), PLAT_FIELD(course_content),
                   PLAT_FIELD(amount), PLAT_FIELD(avatar), PLAT_FIELD(dynamic_id), PLAT_FIELD(uid),
                   PLAT_FIELD(user_type), PLAT_FIELD(vip_status), PLAT_FIELD(had_superstudent_qualify),
                   PLAT_FIELD(group_name), PLAT_FIELD(msg))

namespace noticemodel {
// The notice texts are in the list's table.
constexpr const char* kTable = "varsk";
// These are keys for the language table, and the text found there is what gets filled. A
// translation therefore needs placeholders that match the arguments setDisplay passes, in number
// and order.
constexpr const char* kFollowedOnline = "you follow %@ teacher online";
constexpr const char* kBooked = "You make an appointment《%@》";
constexpr const char* kTeaching = "Your teaching 《%@》";
constexpr const char* kBeginsSoon = "your course will begin in 5 min";
constexpr const char* kBecameTeacher = "your are teacher now";
constexpr const char* kFollowedLive = "Focus on %@ teacher in live%@";
constexpr const char* kFollowedOneToOne = "Focus on %@ teacher in one-on-one teaching";
constexpr const char* kRedPacket = "Hongbao %.0f you got";
constexpr const char* kRedPacketLine = "Converted into Hongbao";
constexpr const char* kRejected = "notice for reject teacher";
constexpr const char* kReopened = "notice for reopen teacher";
constexpr const char* kSharedLive = "share live";
constexpr const char* kSharedUser = "share user";
constexpr const char* kCertified = "your passed the certification";
constexpr const char* kLeftSuperLesson = "exit super lesson tips";
constexpr const char* kUnknown = "You cannot read this message, please update";
// A course title inside a title; a format of the list, not a table text.
constexpr const char* kBookTitle = "《%@》";
constexpr const char* kSpace = " ";

constexpr double kFontSize = 12;
constexpr double kNameKern = 0.5;
constexpr double kMeasureKern = 0.5;
constexpr double kSideMargins = 80;
constexpr double kTextExtra = 35;
constexpr double kLine2Extra = 5;
constexpr double kMinWithIcon = 55;
constexpr double kMinWithAvatar = 65;

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// The dictionary a JSON text holds; none for anything else.
std::optional<Json::Value> dictionaryIn(const std::string& json) {
  // Empty text, broken JSON and JSON that is not a dictionary all give nothing, and initWithDic
  // then skips that merge and keeps the fields as they are.
  if (json.empty()) return std::nullopt;
  std::optional<Json::Value> parsed = plat::json::parse(json);
  if (!parsed || !parsed->isObject()) return std::nullopt;
  return parsed;
}
}  // namespace noticemodel

std::shared_ptr<BQNoticeModel> BQNoticeModel::initWithDic(const Json::Value& dic) {
  auto model = std::make_shared<BQNoticeModel>();
  ModelUtils::setAttributes(*model, dic);
  // The order matters: course_content is read only after this merge, so one that arrives inside
  // content is unpacked too. setDisplay follows both merges because its titles use fields, such as
  // course_title, that they may bring.
  if (auto more = noticemodel::dictionaryIn(model->content)) ModelUtils::setAttributes(*model, *more);
  if (auto course = noticemodel::dictionaryIn(model->course_content)) ModelUtils::setAttributes(*model, *course);
  model->setDisplay();
  model->timeInView = TimeUtil::getDateStr1ByTimestamp(model->create_time);
  return model;
}

void BQNoticeModel::setDisplay() {
  using namespace noticemodel;
  // Also raises isShowLine2, which adds 5 points to the row height.
  auto line2 = [this](const char* key) {
    isShowLine2 = true;
    line2Text = noticemodel::text(key);
  };
  // For notices about another user: the title starts with the nickname in its own colour, and the
  // avatar replaces the icon, which raises the minimum row height from 55 to 65.
  auto styled = [this](const std::string& title) {
    isTitleUseAttr = true;
    isShowIcon = false;
    titleAttrText = createTitleAttr(nickname, title);
  };
  switch (type) {
    case kNoticeFollowedTeacherOnline: titleText = LangUtil::fill(text(kFollowedOnline), {nickname}); break;
    case kNoticeBookedCourse:
      titleText = LangUtil::fill(text(kBooked), {course_title});
      line2(kBeginsSoon);
      break;
    case kNoticeTeachingCourse:
      titleText = LangUtil::fill(text(kTeaching), {course_title});
      line2(kBeginsSoon);
      break;
    case kNoticeBecameTeacher: titleText = text(kBecameTeacher); break;
    case kNoticeRemark:
    // The server's remark is shown as it came, without the language table.
    case kNoticeRemarkOther: titleText = remark; break;
    case kNoticeFollowedTeacherLive:
      // Filled in two steps: a msg of "Algebra" first becomes 《Algebra》, which then goes in after
      // the nickname.
      titleText = LangUtil::fill(text(kFollowedLive), {nickname, LangUtil::fill(kBookTitle, {msg})});
      break;
    case kNoticeFollowedTeacherOneToOne: titleText = LangUtil::fill(text(kFollowedOneToOne), {nickname}); break;
    case kNoticeRedPacket:
      // The amount is in fen, so 1200 becomes 12; the key's %.0f shows no decimals, and 1260 would
      // read 13.
      titleText = LangUtil::fillNumber(text(kRedPacket), amount / 100);
      line2(kRedPacketLine);
      break;
    case kNoticeTeacherRejected: titleText = text(kRejected); break;
    case kNoticeTeacherReopened: titleText = text(kReopened); break;
    case kNoticeSharedLive: styled(LangUtil::fill(text(kSharedLive), {kSpace, course_title})); break;
    case kNoticeSharedUser: styled(LangUtil::fill(text(kSharedUser), {kSpace})); break;
    case kNoticeCertified: titleText = text(kCertified); break;
    case kNoticeLeftSuperLesson: styled(LangUtil::fill(text(kLeftSuperLesson), {"", group_name})); break;
    // Also reached by an entry without a type, as the field starts at 0, which is no known type.
    default: titleText = text(kUnknown); break;
  }
}

plat::ui::AttributedString BQNoticeModel::createTitleAttr(const std::string& name, const std::string& str2) {
  namespace ui = plat::ui;
  // Holds the font both runs share. heightForContent measures with the same size, so a change to
  // one must reach the other.
  ui::TextAttributes whole;
  whole.font = ui::Font::systemFontOfSize(noticemodel::kFontSize);
  ui::TextAttributes nameLook = whole;
  nameLook.foregroundColor = ui::Color::fromBytes(246, 171, 43);
  nameLook.kern = noticemodel::kNameKern;
  ui::AttributedString title(name, nameLook);
  ui::TextAttributes textLook = whole;
  textLook.foregroundColor = ui::Color::darkGrayColor();
  title.append(ui::AttributedString(str2, textLook));
  return title;
}

std::string BQNoticeModel::titleString() const { return isTitleUseAttr ? titleAttrText.string() : titleText; }

double BQNoticeModel::itemHeight() {
  // 0 means not measured yet. A measured height is at least 55, so this runs once, and a title
  // changed afterwards does not alter the kept height.
  if (itemHeight_ <= 0) itemHeight_ = heightForContent();
  return itemHeight_;
}

double BQNoticeModel::heightForContent() const {
  namespace ui = plat::ui;
  using namespace noticemodel;
  ui::TextAttributes look;
  look.font = ui::Font::systemFontOfSize(kFontSize);
  // The letter spacing is applied to the whole title, though a styled one spaces only its name, so
  // the measured text is if anything wider than the drawn one.
  look.kern = kMeasureKern;
  const double width = ui::Screen::mainScreen().bounds().width() - kSideMargins;
  // The height limit of 1e7 is in effect none, so a long title wraps freely. On a screen 375 wide
  // the text gets 295 points.
  double height = ui::measureAttributedText(ui::AttributedString(titleString(), look), {width, 1e7}).height;
  height += kTextExtra;
  if (isShowLine2) height += kLine2Extra;
  // A text 15 high gives 15 + 35 = 50, or 55 with a second line; both end as 55 beside an icon,
  // and 50 becomes 65 beside an avatar. A text 45 high gives 80 and is above either minimum.
  return std::max(height, isShowIcon ? kMinWithIcon : kMinWithAvatar);
}
