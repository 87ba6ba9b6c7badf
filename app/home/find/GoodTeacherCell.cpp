/*
 * Builds one course card and fills it from a JSON item. The constructor creates the whole view
 * tree once, with fixed frames inside a container view; setdata then only changes texts, the
 * picture, the badge's visibility and the button's tag, so a reused cell must go through it for
 * each new item. Taps land on a clear button covering the card, which passes itself up the
 * responder chain to the first GoodTeacherdelegate.
 */
#include "app/home/find/GoodTeacherCell.h"

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/ResponderChain.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace goodteachercell {
namespace ui = plat::ui;

constexpr double kCardTop = 50;
// The text column must end inside this height: the detail label runs from 182.5 to 216.5, leaving
// 3.5 points below it.
constexpr double kCardHeight = 220;
constexpr double kPosterWidth = 154;
constexpr double kPosterHeight = 221;
constexpr double kPictureInset = 1.5;
constexpr double kPictureSide = 150;
constexpr double kTextX = 11;
constexpr double kTextWidth = 128;
constexpr double kNameY = 161.5;
constexpr double kNameHeight = 17;
constexpr double kNameFont = 16;
constexpr double kDetailY = 182.5;
constexpr double kDetailHeight = 34;
constexpr double kDetailFont = 14;
constexpr double kPayY = 8;
constexpr double kPayHeight = 17;
// The badge's right edge, not its width: the picture ends at 1.5 + 150 = 151.5, so the badge stops
// 9 points short of it whatever its text.
constexpr double kPayRight = 142.5;
constexpr double kPayFont = 12;
constexpr double kPayRadius = 2.5;

constexpr const char* kPosterPicture = "posters";
constexpr const char* kFreeKey = "free";
constexpr const char* kNicknameKey = "nickname";
constexpr const char* kPriceKey = "course_unit_price";
constexpr const char* kContentKey = "content";
constexpr const char* kMsgKey = "msg";
constexpr const char* kImageKey = "image";

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double font, const char* color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFontOfSize(font));
  // The colour result is dereferenced unchecked, so pass only hex strings that colorWithHexString
  // accepts.
  label->setTextColor(*ToolObject::colorWithHexString(color));
  return label;
}
}  // namespace goodteachercell

GoodTeacherCell::GoodTeacherCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier,
                                 const plat::ui::IndexPath& indexPath)
    : BaseCell(style, std::move(reuseIdentifier)) {
  using namespace goodteachercell;
  // Everything else hangs off this view in its own coordinates, so kCardTop alone moves the whole
  // card down the cell.
  bgview_ = std::make_shared<ui::View>(ui::Rect(0, kCardTop, kCardWidth, kCardHeight));
  bgview_->setBackgroundColor(ui::Color::clearColor());
  addSubview(bgview_);

  bgimageview_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kPosterWidth, kPosterHeight));
  bgimageview_->setImage(ui::Image::imageNamed(kPosterPicture));
  bgview_->addSubview(bgimageview_);
  imageview_ = std::make_shared<ui::ImageView>(ui::Rect(kPictureInset, kPictureInset, kPictureSide, kPictureSide));
  // Course pictures are wider than the square: filled at their own aspect
  // and cut at its edges, as the other course lists show them.
  imageview_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageview_->setClipsToBounds(true);
  bgview_->addSubview(imageview_);

  lablename_ = cardLabel(ui::Rect(kTextX, kNameY, kTextWidth, kNameHeight), kNameFont, "#000000");
  bgview_->addSubview(lablename_);
  labledetail_ = cardLabel(ui::Rect(kTextX, kDetailY, kTextWidth, kDetailHeight), kDetailFont, "#9F9F9F");
  labledetail_->setNumberOfLines(2);
  bgview_->addSubview(labledetail_);

  // The trailing space is measured with the word and so widens the coloured patch. The text is
  // read here only; setdata does not refresh it after a language change.
  const std::string free = LangUtil::langForKey(kFreeKey, kFindTextsTable) + " ";
  labpay_ = cardLabel(ui::Rect(), kPayFont, "#FFFFFF");
  labpay_->setText(free);
  labpay_->setTextAlignment(ui::TextAlignment::Center);
  labpay_->setBackgroundColor(*ToolObject::colorWithHexString("#02BD00"));
  labpay_->layer().setCornerRadius(kPayRadius);
  labpay_->setClipsToBounds(true);
  // Measured after the font is set, since the width depends on it. The badge grows leftwards: a
  // 30-point text gives x = 142.5 - 30 = 112.5.
  const double payWidth = NSStringUtils::sizeWithFont(free, labpay_->font()).width;
  labpay_->setFrame(ui::Rect(kPayRight - payWidth, kPayY, payWidth, kPayHeight));
  // Hidden until setdata has seen a price.
  labpay_->setHidden(true);
  bgview_->addSubview(labpay_);

  // Added last so that it lies above the picture and labels and receives their taps.
  btn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, kCardWidth, kCardHeight), ui::ButtonType::Custom);
  btn_->setBackgroundColor(ui::Color::clearColor());
  btn_->setTag(indexPath.section);
  // The screen showing the list answers it up the chain.
  btn_->addTarget(this, [](ui::Control& sender) {
    auto& button = static_cast<ui::Button&>(sender);
    // With no delegate up the chain, the tap does nothing.
    if (auto* answering = ResponderChain::firstAnswering<GoodTeacherdelegate>(&button)) answering->thebtn(button);
  }, ui::kControlEventTouchUpInside);
  bgview_->addSubview(btn_);
}

void GoodTeacherCell::setdata(const Json::Value& item, const plat::ui::IndexPath& indexPath) {
  using namespace goodteachercell;
  dic_ = item;
  // A reused cell still carries its former section, and the tag is how thebtn can tell which card
  // was tapped.
  btn_->setTag(indexPath.section);
  // The content field is itself JSON text inside the item, so it needs a second parse; text that
  // fails to parse becomes a null value.
  const Json::Value content =
      plat::json::parse(ToolObject::getStringValueInDic(item, kContentKey)).value_or(Json::Value());
  lablename_->setText(ToolObject::getStringValueInDic(item, kNicknameKey));
  labledetail_->setText(ToolObject::getStringValueInDic(content, kMsgKey));
  // The badge marks courses without a positive price: "19.9" hides it, "0" shows it.
  labpay_->setHidden(plat::text::doubleValue(ToolObject::getStringValueInDic(item, kPriceKey)) > 0);
  ImageUtil::showThumbnail(*imageview_, ToolObject::getStringValueInDic(content, kImageKey),
                           ui::Image::imageNamed(kHeadPlaceholderImage));
}
