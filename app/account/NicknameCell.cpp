/*
 * Builds the nickname row in code and runs its button. Creation registers the builder, loads the
 * cell through it and only then applies texts, look and the disabled state, because that last step
 * works on the outlets. Afterwards the field's editing events set the button's state, and a tap
 * goes through the cell to its delegate, which does the actual work.
 */
#include "app/account/NicknameCell.h"

#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
using plat::ui::Rect;

constexpr const char* kNicknameTable = "quilm";
constexpr const char* kNicknameTitleKey = "nickname_title";
constexpr const char* kNicknamePlaceholderKey = "register_nickname_max_length";
constexpr const char* kNextStepKey = "next_step";
// Same value as NicknameViewController::kNicknameRowHeight, the height the table gives this row;
// change the two together.
constexpr double kNicknameCellHeight = 300;
constexpr double kNicknameSide = 30;
constexpr double kNextStepCornerRadius = 2.5;

std::vector<std::shared_ptr<plat::ui::View>> buildNicknameCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  // The inset comes off both sides: on a screen 320 wide, inner is 320 - 2 * 30 = 260.
  const double inner = width - 2 * kNicknameSide;
  auto cell = std::make_shared<NicknameCell>(plat::ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, kNicknameCellHeight}});
  auto& content = *cell->contentView();
  auto title = std::make_shared<plat::ui::Label>(Rect{{kNicknameSide, 0}, {inner, 40}});
  title->setFont(plat::ui::Font::systemFontOfSize(25));
  content.addSubview(title);
  auto field = std::make_shared<plat::ui::TextField>(Rect{{kNicknameSide, 70}, {inner, 44}});
  field->setFont(plat::ui::Font::systemFontOfSize(16));
  content.addSubview(field);
  // Starts where the field ends, 70 + 44 = 114; setUp later thins the line from 1 to
  // kBottomLineHeight.
  auto line = std::make_shared<plat::ui::View>(Rect{{kNicknameSide, 114}, {inner, 1}});
  line->setBackgroundColor(plat::ui::Color::fromBytes(221, 221, 221));
  content.addSubview(line);
  auto next = std::make_shared<plat::ui::Button>(Rect{{kNicknameSide, 160}, {inner, 44}});
  next->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  content.addSubview(next);
  load.outlet("nicknameTitle", title);
  load.outlet("nickname", field);
  load.outlet("bottomLine", line);
  load.outlet("nextStepBtn", next);
  // The cell owns the button and the field through its content view, and they own these actions; a
  // strong pointer in the actions would close a cycle and the cell would never be freed.
  std::weak_ptr<NicknameCell> weakCell = cell;
  next->addTarget(
      cell.get(), [weakCell](plat::ui::Control&) { if (auto self = weakCell.lock()) self->clickBtn(); },
      plat::ui::kControlEventTouchUpInside);
  field->addTarget(
      cell.get(), [weakCell](plat::ui::Control&) { if (auto self = weakCell.lock()) self->textFieldDidChange(); },
      plat::ui::kControlEventEditingChanged);
  return {cell};
}
}  // namespace

namespace signincolors {
plat::ui::Color buttonEnabled() { return plat::ui::Color::fromBytes(246, 171, 43); }
plat::ui::Color buttonDisabled() { return plat::ui::Color::fromBytes(178, 178, 178); }
}  // namespace signincolors

void NicknameCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildNicknameCell);
}

std::shared_ptr<NicknameCell> NicknameCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<NicknameCell>(kInterfaceFile);
  if (cell) cell->setUp();
  return cell;
}

// The outlets are weak, since the content view owns the views. An unknown name is ignored, and a
// view of the wrong type leaves its outlet empty, hence the null checks wherever an outlet is
// used.
void NicknameCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "nicknameTitle") nicknameTitle_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "nickname") nickname_ = std::dynamic_pointer_cast<plat::ui::TextField>(view);
  if (name == "nextStepBtn") nextStepBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

void NicknameCell::setUp() {
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto line = bottomLine()) {
    Rect frame = line->frame();
    frame.size.height = kBottomLineHeight;
    line->setFrame(frame);
  }
  if (auto title = nicknameTitle()) title->setText(LangUtil::langForKey(kNicknameTitleKey, kNicknameTable));
  if (auto field = nickname()) field->setPlaceholder(LangUtil::langForKey(kNicknamePlaceholderKey, kNicknameTable));
  if (auto next = nextStepBtn()) {
    next->setTitle(LangUtil::langForKey(kNextStepKey, kNicknameTable), plat::ui::kControlStateNormal);
    next->layer().setCornerRadius(kNextStepCornerRadius);
    next->setClipsToBounds(true);
  }
  // The field starts empty, so the button starts grey; code that fills the field itself also has
  // to enable the button, as NicknameViewController does in viewDidAppear.
  setNextStepEnabled(false);
}

double NicknameCell::bottomLineHeight() const {
  auto line = bottomLine();
  return line ? line->frame().height() : 0;
}

void NicknameCell::clickBtn() {
  if (auto delegate = delegate_.lock()) delegate->clickNextStepBtn();
}

void NicknameCell::textFieldDidChange() {
  auto field = nickname();
  // Blanks count as text here: three spaces enable the button, and the screen's clickNextStepBtn
  // strips them before it decides.
  setNextStepEnabled(field && !field->text().empty());
}

void NicknameCell::setNextStepEnabled(bool enabled) {
  auto next = nextStepBtn();
  if (!next) return;
  next->setEnabled(enabled);
  next->setBackgroundColor(enabled ? signincolors::buttonEnabled() : signincolors::buttonDisabled());
}
