/*
 * Shows one text message in a bubble fitted to it and carries out the row's menu actions and link
 * taps. setContent() and heightForContent() measure with the same label settings and width, so the
 * height reported to the table matches what is drawn. A translation is written into the model's
 * msgText, after which the chat screen reloads and both run again on the longer text. The
 * untranslated text stays in msgTextOld, which add() prefers for notes.
 */
#include "app/chat/BQChatTextCell.h"

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/ToolObject.h"
#include "app/feed/NoteModel.h"
#include "app/ui/UIViewMorlin.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/ConsoleLog.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace chattextcell {
constexpr double kLabelLeft = 20;
constexpr double kLabelTop = 11;
// Twice the label's left offset, so 20 remains on either side; the extra height is likewise twice
// the top offset of 11.
constexpr double kBubbleExtraWidth = 40;
constexpr double kBubbleExtraHeight = 22;
constexpr const char* kPrototypeIdentifier = "cell";
constexpr const char* kContentKey = "content";
// "%@\n%@": the text, a line feed, its translation.
constexpr const char* kTranslatedFormat = "%s\n%s";

double labelWidth() { return plat::ui::Screen::mainScreen().bounds().width() - kChatTextInset; }

}  // namespace chattextcell

BQChatTextCell::BQChatTextCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BQChatMsgCell(style, std::move(reuseIdentifier)) {
  // The first contentLabel() call creates the label and adds it to the bubble. Height 0 is
  // provisional until sizeToFit() runs.
  contentLabel()->setFrame(plat::ui::Rect(chattextcell::kLabelLeft, chattextcell::kLabelTop,
                                          chattextcell::labelWidth(), 0));
  contentLabel()->setTextColor(plat::ui::Color::blackColor());
  bubble()->setUserInteractionEnabled(true);
}

const std::shared_ptr<plat::ui::LinkLabel>& BQChatTextCell::contentLabel() {
  if (!contentLabel_) {
    contentLabel_ = std::make_shared<plat::ui::LinkLabel>();
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setPreferredMaxLayoutWidth(chattextcell::labelWidth());
    contentLabel_->setLineBreakMode(plat::ui::LineBreakMode::WordWrapping);
    contentLabel_->setFont(plat::ui::Font::systemFontOfSize(kChatTextFont));
    contentLabel_->setLineSpacing(kChatTextLineSpacing);
    contentLabel_->setMentionDetection(false);
    contentLabel_->setTopicDetection(false);
    contentLabel_->setLinkTapped(
        [this](const std::string& link, plat::ui::LinkType type) { linkTapped(link, type); });
    bubble()->addSubview(contentLabel_);
  }
  return contentLabel_;
}

std::shared_ptr<BQChatTextModel> BQChatTextCell::textModel() const {
  return std::dynamic_pointer_cast<BQChatTextModel>(model());
}

void BQChatTextCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  BQChatMsgCell::setContent(model);
  auto text = textModel();
  const std::shared_ptr<plat::ui::LinkLabel>& label = contentLabel();
  label->setText(text ? text->msgText : std::string());
  // The width is reset first because sizeToFit() may have narrowed the label to an earlier,
  // shorter text, and the new one would be measured from that. A fitted label of 100 × 20 then
  // gives a bubble of 140 × 42.
  UIViewMorlin::setWidth(*label, chattextcell::labelWidth());
  label->sizeToFit();
  UIViewMorlin::setWidth(*bubble(), UIViewMorlin::width(*label) + chattextcell::kBubbleExtraWidth);
  UIViewMorlin::setHeight(*bubble(), UIViewMorlin::height(*label) + chattextcell::kBubbleExtraHeight);
  setBubbleImage();
}

double BQChatTextCell::heightForContent(const BQChatTextModel& model, double /*width*/) {
  // One hidden row is built on the first call and reused for later measurements. Its label comes
  // from contentLabel(), so a change of font or spacing there reaches both measuring and drawing.
  static const std::shared_ptr<BQChatTextCell> prototype =
      std::make_shared<BQChatTextCell>(plat::ui::TableViewCellStyle::Default,
                                       chattextcell::kPrototypeIdentifier);
  const std::shared_ptr<plat::ui::LinkLabel>& label = prototype->contentLabel();
  label->setText(model.msgText);
  UIViewMorlin::setWidth(*label, chattextcell::labelWidth());
  label->sizeToFit();
  return UIViewMorlin::height(*label);
}

double BQChatTextCell::heightForModel(const BQChatTextModel& model) {
  return heightForContent(model, 0) + kChatTextRowExtra;
}

bool BQChatTextCell::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (action == kChatMenuDelete || action == kChatMenuCopy || action == kChatMenuTranslate) return true;
  // Offered for received messages only; without a model the answer is false and the base is not
  // asked.
  if (action == kChatMenuAdd) return model() && model()->inMsg;
  return BQChatMsgCell::canPerformAction(action, sender);
}

void BQChatTextCell::copy2() {
  // Copies what the label shows, so a translated message is copied with its translation.
  plat::ui::Pasteboard::generalPasteboard().setString(contentLabel()->text());
}

void BQChatTextCell::delete2() { delete_(); }

void BQChatTextCell::translate() {
  auto model = textModel();
  // tring_ allows one request at a time per row, while tra belongs to the model and keeps a
  // translated message from being sent again.
  if (tring_ || !model || model->tra) return;
  tring_ = true;
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  AVPairUtil::sharedInstance().tratext(
      model->msgText,
      [weak, model](const Json::Value& answer) {
        // The block keeps the model alive but not the row; if the row is gone, the answer is
        // dropped.
        if (auto self = std::static_pointer_cast<BQChatTextCell>(weak.lock())) {
          self->translated(model, answer);
        }
      },
      [weak](const std::string& msg) {
        plat::ui::Toast::tip(msg);
        if (auto self = std::static_pointer_cast<BQChatTextCell>(weak.lock())) self->tring_ = false;
      });
}

void BQChatTextCell::translated(const std::shared_ptr<BQChatTextModel>& model, const Json::Value& answer) {
  // The model asked about keeps the translation, whichever row the cell
  // shows now.
  if (BaseMgr::isAccepted(answer) && !model->tra) {
    // With "你好" answered by "Hello", msgText becomes "你好", a line feed and "Hello", while
    // msgTextOld keeps "你好".
    const std::string old = model->msgText;
    model->msgText = plat::text::format(chattextcell::kTranslatedFormat, old.c_str(),
                                        ToolObject::getStringValueInDic(answer, chattextcell::kContentKey).c_str());
    model->msgTextOld = old;
    model->tra = true;
  }
  // Cleared for a rejected answer too, so the user can ask again.
  tring_ = false;
  for (plat::ui::Responder* r = this; r != nullptr; r = r->nextResponder()) {
    if (auto* screen = dynamic_cast<BQChatViewController*>(r)) screen->reloadData();
  }
}

void BQChatTextCell::add() {
  auto model = textModel();
  if (!model) return;
  NoteModel note;
  // msgTextOld is filled only by a translation, so an empty one means msgText is still the
  // original.
  note.text = !model->msgTextOld.empty() ? model->msgTextOld : model->msgText;
  note.record_type = kNoteRecordPerson;
  note.user_id = note.record_id = senderId();
  note.type = kNoteTypeText;
  saveNote(std::move(note));
}

void BQChatTextCell::linkTapped(const std::string& link, plat::ui::LinkType type) {
  // The debug log's line: what was tapped, then the link text.
  const char* prefix = "点击了不知道啥";
  switch (type) {
    case plat::ui::LinkType::Url:
      // A link that fails isWebAddress() is ignored without a log line; the other link types are
      // only logged, not opened.
      if (isWebAddress(link)) plat::ui::Application::sharedApplication().openURL(link);
      return;
    case plat::ui::LinkType::PhoneNumber:
      prefix = "点击了电话";
      break;
    case plat::ui::LinkType::Email:
      prefix = "点击了邮箱";
      break;
    case plat::ui::LinkType::Mention:
      prefix = "点击了用户";
      break;
    case plat::ui::LinkType::Topic:
      prefix = "点击了话题";
      break;
  }
  plat::ConsoleLog::log(std::string(prefix) + link);
}
