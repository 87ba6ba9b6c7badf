/*
 * Builds the card's view tree in code, registers it under an interface file name and binds the
 * parts to the card by outlet name. initWithVC goes through create, stores the purchase values,
 * sets the texts and lays the card out a second time, now with real text heights. layOut also puts
 * the transparent card into the dimming view and that into the key window, so showing it is just a
 * change of alpha. A confirm click leads to a purchase request, whose answer goes through replied
 * to the notifications, the option and the closing. The card keeps weak pointers to its parts and
 * to the dimming view, so the view tree owns them.
 */
#include "app/course/BecomeSuperStudent.h"

#include <algorithm>
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/BaseViewController.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/course/SuperStudentMgr.h"
#include "app/home/follow/FollowMgr.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace {
namespace becomesuper {
namespace ui = plat::ui;

constexpr const char* kTable = "quilm";
constexpr const char* kBuyFailedFormat = "购买超级学生时出错 msg: %s";
constexpr const char* kNoticeTeacherUid = "teacher_uid";
constexpr const char* kBoughtNotification = "20008";
constexpr double kPad = 20;
constexpr double kDotWidth = 22;
constexpr double kLineGap = 8;
constexpr double kButtonHeight = 40;
constexpr double kButtonGap = 12;
constexpr double kBottomPad = 18;
// The body scrolls beyond this share of the window's height.
constexpr double kMaxBodyShare = 0.6;
// The order must match the order in which build fills its parts: heading, six lines, six bullets,
// bottom line, two buttons, content, scroll view. The two lists are paired by index, 18 entries
// each, so a part added to one needs its name at the same place in the other.
constexpr const char* kOutletNames[] = {"topLabel", "label1", "label2", "label3", "label4", "label5", "label6",
                                        "dot1", "dot2", "dot3", "dot4", "dot5", "dot6", "bottomLabel",
                                        "confirmBtn", "cancelBtn", "contentView", "scrollView"};

ui::Color textGrey() { return ui::Color::fromBytes(93, 88, 87); }
ui::Color nicknameGold() { return ui::Color::fromBytes(240, 175, 44); }
ui::Color highlightOrange() { return ui::Color::fromBytes(250, 80, 22); }
ui::Color buttonOrange() { return ui::Color::fromBytes(242, 173, 46); }
std::string tormi(const char* key) { return LangUtil::langForKey(key, kTable); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<ui::Label> multiLine() {
  auto l = std::make_shared<ui::Label>();
  // Zero lines means no limit, so the text wraps and fittedHeight can measure its full height.
  l->setNumberOfLines(0);
  l->setTextColor(textGrey());
  return l;
}

// Makes the tree that the interface file name stands for: the labels go into the content view,
// that into the scroll view, and the scroll view and both buttons into the card. The buttons sit
// outside the scroll view and so stay put while the text scrolls. The heights 300 and 200 are just
// starting values that layOut replaces.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = screenWidth() - BecomeSuperStudent::kSideMargin;
  auto card = std::make_shared<BecomeSuperStudent>(ui::Rect{{0, 0}, {width, 300}});
  card->setBackgroundColor(ui::Color::whiteColor());
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, {width, 200}});
  auto content = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 200}});
  scroll->addSubview(content);
  card->addSubview(scroll);
  std::vector<std::shared_ptr<ui::View>> parts;
  parts.push_back(multiLine());
  for (int i = 0; i < 6; ++i) parts.push_back(multiLine());
  for (int i = 0; i < 6; ++i) {
    auto dot = std::make_shared<ui::Label>();
    dot->setText("\xE2\x80\xA2");
    dot->setLineBreakMode(ui::LineBreakMode::Clipping);
    dot->setFont(ui::Font::systemFontOfSize(32));
    dot->setTextColor(nicknameGold());
    parts.push_back(dot);
  }
  parts.push_back(multiLine());
  for (auto& part : parts) content->addSubview(part);
  auto confirm = std::make_shared<ui::Button>();
  confirm->setBackgroundColor(buttonOrange());
  confirm->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  auto cancel = std::make_shared<ui::Button>();
  cancel->setBackgroundColor(ui::Color::fromBytes(205, 205, 205));
  cancel->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  card->addSubview(confirm);
  card->addSubview(cancel);
  parts.push_back(confirm);
  parts.push_back(cancel);
  parts.push_back(content);
  parts.push_back(scroll);
  for (size_t i = 0; i < parts.size(); ++i) load.outlet(kOutletNames[i], parts[i]);
  return {card};
}

// The height of 10000 leaves the text free to wrap as far as it needs at this width. Rounding up
// keeps a fraction of a point from cutting off the last line.
double fittedHeight(ui::Label& label, double width) {
  return std::ceil(label.sizeThatFits({width, 10000}).height);
}

}  // namespace becomesuper
}  // namespace

void BecomeSuperStudent::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, becomesuper::build);
}

// Stores a part under its outlet name; "label3" goes to labels_[2]. A part of the wrong type casts
// to null, and the users of the accessors check for that.
void BecomeSuperStudent::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::Label;
  if (name == "topLabel") topLabel_ = std::dynamic_pointer_cast<Label>(view);
  for (int i = 1; i <= 6; ++i) {
    if (name == "label" + std::to_string(i)) labels_[i - 1] = std::dynamic_pointer_cast<Label>(view);
    if (name == "dot" + std::to_string(i)) dots_[i - 1] = std::dynamic_pointer_cast<Label>(view);
  }
  if (name == "bottomLabel") bottomLabel_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "confirmBtn") confirmBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "cancelBtn") cancelBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "contentView") contentView_ = view;
  if (name == "scrollView") scrollView_ = std::dynamic_pointer_cast<plat::ui::ScrollView>(view);
}

std::shared_ptr<BecomeSuperStudent> BecomeSuperStudent::create() {
  // The builder has to be registered before load asks for the name; registering again on later
  // calls is harmless, as it is done once.
  registerInterfaceFile();
  auto card = plat::ui::InterfaceFiles::shared().load<BecomeSuperStudent>(kInterfaceFile);
  if (!card) return nullptr;
  auto* raw = card.get();
  if (auto b = card->confirmBtn()) {
    // A raw pointer is enough, because the button belongs to the card's own view tree; a shared
    // one would make a cycle.
    b->addTarget(raw, [raw](plat::ui::Control&) { raw->confirmClick(); }, plat::ui::kControlEventTouchUpInside);
  }
  if (auto b = card->cancelBtn()) {
    b->addTarget(raw, [raw](plat::ui::Control&) { raw->cancelClick(); }, plat::ui::kControlEventTouchUpInside);
  }
  card->layOut();
  return card;
}

std::shared_ptr<BecomeSuperStudent> BecomeSuperStudent::initWithVC(const std::shared_ptr<BaseViewController>& vc,
                                                                   const std::string* nickname, int32_t coins,
                                                                   int32_t productId, const std::string& teacherUid) {
  auto card = create();
  if (!card) return nullptr;
  card->superVC_ = vc;
  // A null nickname becomes an empty one, and the heading then joins its two fixed parts directly.
  card->nickname_ = nickname ? *nickname : std::string();
  card->coins_ = coins;
  card->productId_ = productId;
  card->teacherUid_ = teacherUid;
  // The values must be stored first, since the heading uses the nickname and the confirm title the
  // coins. layOut comes after, as it needs the finished texts and the bullet heights set here.
  card->setTexts();
  card->layOut();
  return card;
}

void BecomeSuperStudent::setTexts() {
  using namespace becomesuper;
  namespace ui = plat::ui;
  const ui::Font body = ui::Font::systemFontOfSize(14);
  auto first = label(1);
  // Without the first line there is nothing to measure with, so no text is set at all.
  if (!first) return;
  // One line of the body's font gives the bullets' height.
  first->setFont(body);
  first->setText(tormi("become_teacher_sutdent_top1"));
  // At a width of 10000 the text doesn't wrap, so this is the height of a single line. The text
  // serves only for measuring; the first line gets its real one below.
  const double lineHeight = std::ceil(first->sizeThatFits({10000, 10000}).height);
  for (int i = 0; i < 6; ++i) dotHeights_[i] = lineHeight;

  const std::string top1 = tormi("become_teacher_sutdent_top1");
  ui::TextAttributes grey;
  grey.font = ui::Font::systemFontOfSize(16);
  grey.foregroundColor = textGrey();
  ui::AttributedString heading(top1 + nickname_ + tormi("become_teacher_sutdent_top2"), grey);
  ui::TextAttributes gold;
  gold.foregroundColor = nicknameGold();
  // The range counts UTF-16 units, not the bytes of the std::string: a Chinese character of three
  // UTF-8 bytes counts as one. Byte lengths would colour the wrong stretch of the heading.
  heading.addAttributes(gold, {plat::text::utf16Length(top1), plat::text::utf16Length(nickname_)});
  if (auto top = topLabel()) top->setAttributedText(heading);

  // Joins both parts in grey, then colours the second one orange, starting where the first ends.
  // An empty second part gets no range.
  auto lineOf = [&](const std::string& plain, const std::string& highlighted) {
    ui::TextAttributes normal;
    normal.font = body;
    normal.foregroundColor = textGrey();
    ui::AttributedString text(plain + highlighted, normal);
    if (!highlighted.empty()) {
      ui::TextAttributes orange;
      orange.foregroundColor = highlightOrange();
      text.addAttributes(orange, {plat::text::utf16Length(plain), plat::text::utf16Length(highlighted)});
    }
    return text;
  };
  const std::string onlyHere = tormi("Only_available_with_this_teacher");
  const ui::AttributedString lines[6] = {
      lineOf(tormi("become_teacher_sutdent_label1"), ""),
      lineOf(tormi("become_teacher_sutdent_label2"), tormi("unlimited_usage")),
      lineOf(tormi("become_teacher_sutdent_label3"), ""),
      lineOf(tormi("become_teacher_sutdent_label4"), onlyHere),
      lineOf(tormi("become_teacher_sutdent_label5"), onlyHere),
      lineOf(tormi("become_teacher_sutdent_label6"), "")};
  for (int i = 0; i < 6; ++i) {
    if (auto l = label(i + 1)) l->setAttributedText(lines[i]);
  }
  if (auto small = bottomLabel()) {
    small->setFont(ui::Font::systemFontOfSize(12));
    small->setText(tormi("become_teacher_sutdent_label7"));
  }
  if (auto b = confirmBtn()) {
    b->setTitle(LangUtil::fill(tormi("become_teacher_sutdent_label8"), {std::to_string(coins_)}),
                ui::kControlStateNormal);
  }
  if (auto b = cancelBtn()) b->setTitle(tormi("no_thanks"), ui::kControlStateNormal);
}

// Stacks the parts from top to bottom with y as the running edge, then places the buttons, the
// card and the dimming view. It can run again on the same card: it reuses a dimming view that
// still exists and adds views only where they aren't in place yet.
void BecomeSuperStudent::layOut() {
  using namespace becomesuper;
  namespace ui = plat::ui;
  const double width = screenWidth() - kSideMargin;
  const double textWidth = width - 2 * kPad;
  double y = kPad;
  if (auto top = topLabel()) {
    const double h = fittedHeight(*top, textWidth);
    top->setFrame({{kPad, y}, {textWidth, h}});
    y += h + kLineGap * 2;
  }
  for (int i = 1; i <= 6; ++i) {
    auto l = label(i);
    auto d = dot(i);
    // A line missing its label or its bullet is skipped and takes no room.
    if (!l || !d) continue;
    const double lineWidth = textWidth - kDotWidth;
    // A line is at least as tall as its bullet, so the next line can't overlap it. In the run from
    // create the bullet heights are still 0.
    const double h = std::max(fittedHeight(*l, lineWidth), dotHeights_[i - 1]);
    d->setFrame({{kPad, y}, {kDotWidth, dotHeights_[i - 1]}});
    l->setFrame({{kPad + kDotWidth, y}, {lineWidth, h}});
    y += h + kLineGap;
  }
  if (auto small = bottomLabel()) {
    const double h = fittedHeight(*small, textWidth);
    small->setFrame({{kPad, y + kLineGap}, {textWidth, h}});
    // The last line has already added one gap to y, so this text starts 16 points below it. No gap
    // follows it inside the content.
    y += kLineGap + h;
  }
  contentViewHeight_ = y;
  const plat::ui::Rect window = plat::ui::Screen::mainScreen().bounds();
  // Short content gets its own height, longer content is cut to the share and scrolls. In a window
  // 812 high the limit is floor(487.2) = 487, so content of 600 shows 487 at a time.
  const double bodyHeight = std::min(contentViewHeight_, std::floor(window.height() * kMaxBodyShare));
  if (auto content = contentView()) content->setFrame({{0, 0}, {width, contentViewHeight_}});
  if (auto scroll = scrollView()) {
    scroll->setFrame({{0, 0}, {width, bodyHeight}});
    // The content height is taken once the body has its frame, on the next
    // turn of the main loop.
    std::weak_ptr<ui::ScrollView> weakScroll = scroll;
    const double contentHeight = contentViewHeight_;
    // The values are captured by copy. When layOut runs twice, as for initWithVC, two of these
    // wait, and the later one sets the final size. The weak pointer covers a card that is gone
    // before its turn.
    plat::MainLoop::main().post([weakScroll, width, contentHeight] {
      if (auto s = weakScroll.lock()) s->setContentSize({width, contentHeight});
    });
  }
  double buttonsY = bodyHeight + kButtonGap;
  // With a body of 487 the buttons start at 499 and 551, each 40 high. A missing button leaves no
  // hole, since y moves on only for those placed.
  for (auto button : {confirmBtn(), cancelBtn()}) {
    if (!button) continue;
    button->setFrame({{kPad, buttonsY}, {textWidth, kButtonHeight}});
    button->layer().setCornerRadius(2);
    buttonsY += kButtonHeight + kButtonGap;
  }
  // Takes back the gap added after the last button. In the same example that is 603 - 12 = 591,
  // and the card becomes 591 + 18 = 609 high.
  const double cancelBottom = buttonsY - kButtonGap;
  layer().setCornerRadius(5);
  setClipsToBounds(true);
  setFrame({{0, 0}, {width, cancelBottom + kBottomPad}});

  ui::Window* key = ui::Application::sharedApplication().keyWindow();
  auto background = background_.lock();
  // The weak pointer is empty on the first run or after the dimming view has been freed. The local
  // shared pointer keeps the new view alive until the window takes it.
  if (!background) {
    background = std::make_shared<ui::View>();
    background->setBackgroundColor(ui::Color{0, 0, 0, 0.4});
    background_ = background;
  }
  if (key) {
    background->setFrame(key->frame());
    // The dimming view has the window's frame, and the card is centred in it by the window's own
    // centre. This must follow the setFrame above, which puts the card at the origin.
    setCenter(key->center());
    if (!background->superview()) key->addSubview(background);
  }
  auto self = std::static_pointer_cast<BecomeSuperStudent>(shared_from_this());
  if (superview() != background.get()) background->addSubview(self);
  // Each layout ends invisible, so the card doesn't appear until show or showViaAlpha is called.
  setAlpha(0);
  background->setAlpha(0);
}

void BecomeSuperStudent::show() {
  auto background = background_.lock();
  plat::ui::View::animateWithDuration(0.25, [this, background] {
    setAlpha(1);
    if (background) background->setAlpha(1);
  });
}

void BecomeSuperStudent::hide() {
  // Dropping the option releases whatever the caller's function captured.
  option_ = nullptr;
  superVC_.reset();
  // Keeps itself alive until it is out of the window.
  auto self = shared_from_this();
  // Locked before the card is removed, so that the dimming view can still be reached and taken out
  // of the window afterwards.
  auto background = background_.lock();
  removeFromSuperview();
  if (background) background->removeFromSuperview();
}

void BecomeSuperStudent::showViaAlpha() {
  setAlpha(1);
  if (auto background = background_.lock()) background->setAlpha(1);
}

void BecomeSuperStudent::hideViaAlpha() {
  setAlpha(0);
  if (auto background = background_.lock()) background->setAlpha(0);
}

void BecomeSuperStudent::confirmClick() {
  // Set here and cleared once the answer is dealt with, the flag turns away a second confirm while
  // a purchase is under way, even one made by calling this directly with the button disabled.
  if (isRequesting_) return;
  isRequesting_ = true;
  if (auto b = confirmBtn()) b->setEnabled(false);
  // Both callbacks hold the card weakly, so a pending request doesn't keep a closed card alive.
  std::weak_ptr<BecomeSuperStudent> weak = std::static_pointer_cast<BecomeSuperStudent>(shared_from_this());
  SuperStudentMgr::sharedInstance().buyProduct(
      std::to_string(productId_), LoginMgr::sharedInstance().getLoginUserInfo().login_uid, teacherUid_,
      [weak](const Json::Value& reply) {
        if (auto card = weak.lock()) card->replied(reply);
      },
      [weak](const std::string& error) {
        auto card = weak.lock();
        if (!card) return;
        // After a failed request the card stays open with its button enabled again, so the user
        // can retry. The error is logged, and the option is not called.
        card->isRequesting_ = false;
        if (auto b = card->confirmBtn()) b->setEnabled(true);
        BugMgr::sharedInstance().bugInfo(plat::text::format(becomesuper::kBuyFailedFormat, error.c_str()),
                                         kClassName);
      });
}

void BecomeSuperStudent::replied(const Json::Value& reply) {
  using namespace becomesuper;
  // Kept alive through hide(), which takes the card out of the window.
  auto self = std::static_pointer_cast<BecomeSuperStudent>(shared_from_this());
  // An accepted reply counts as 0. A refused one gives its own code, or -1 if it has none, which
  // is neither success nor 306 and so closes the card.
  const int code = BaseMgr::isAccepted(reply) ? 0 : plat::json::intValue(reply.get("code", -1));
  if (code == 0) {
    // Done before the notifications go out, so that an observer that looks the teacher up again
    // finds the new status. A teacher who isn't found is skipped, but the notifications are still
    // sent.
    if (auto teacher = UserMgr::sharedInstance().getUserInfoById(teacherUid_)) teacher->notice_status = 1;
    Json::Value change(Json::objectValue);
    change["target_uid"] = teacherUid_;
    change["content"] = "1";
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(change));
    Json::Value info(Json::objectValue);
    info[kNoticeTeacherUid] = teacherUid_;
    NotificationUtil::postNotification(kBoughtNotification, {}, info);
  }
  if (option_) {
    // Calls a copy, because the option may call hide(), which clears option_ and would destroy the
    // function while it runs.
    Option option = option_;
    option(reply);
  }
  // On 306 the option stays set, and with the button enabled again below, the same card can be
  // made visible and confirmed once more. After other codes hide() clears the option, which is why
  // it is called before this.
  if (code == kBalanceTooLowCode) {
    hideViaAlpha();
  } else {
    hide();
  }
  if (auto b = confirmBtn()) b->setEnabled(true);
  // Cleared last, so a confirm click made from within the option is still ignored.
  isRequesting_ = false;
}

void BecomeSuperStudent::cancelClick() { hide(); }
