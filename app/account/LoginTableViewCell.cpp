/*
 * Builds the sign-in form's views in code and hands them out as the named outlets of a registered
 * interface file. create() registers buildLoginCell as the builder and then loads the file; the
 * builder lays out the rows and names the views, and bindOutlet turns those names into the cell's
 * weak pointers. Taps travel from a button through codeAction or loginAction to the callback the
 * owner has set. The names passed to load.outlet and those compared in bindOutlet form one
 * contract, so they have to change together.
 */
#include "app/account/LoginTableViewCell.h"
#include "app/account/SignInForm.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
using plat::ui::Rect;

constexpr double kLoginCellHeight = 460;
// The rows stack without gaps from 100 down: region at 100, phone at 150, code at 200. The
// controls below are placed from the end of the third row, at 250.
constexpr double kLoginRowHeight = 50;
constexpr double kLoginSide = 20;

// One line of the form: a view at `top`, its separator line at its bottom.
struct LoginFormRow {
  std::shared_ptr<plat::ui::View> row;
  std::shared_ptr<plat::ui::View> line;
};

// The separator uses the row's own coordinates, so it starts at x 0 and y 50 - 1 = 49 and ends on
// the row's lower edge. A width of 375 gives a row 375 - 40 = 335 wide.
LoginFormRow loginFormRow(plat::ui::View& parent, double top, double width) {
  LoginFormRow r;
  r.row = std::make_shared<plat::ui::View>(Rect{{kLoginSide, top}, {width - 2 * kLoginSide, kLoginRowHeight}});
  r.line = std::make_shared<plat::ui::View>(Rect{{0, kLoginRowHeight - 1}, {width - 2 * kLoginSide, 1}});
  r.line->setBackgroundColor(plat::ui::Color::fromBytes(221, 221, 221));
  r.row->addSubview(r.line);
  parent.addSubview(r.row);
  return r;
}

std::shared_ptr<plat::ui::Label> loginLabel(plat::ui::View& parent, const Rect& frame, double size) {
  auto label = std::make_shared<plat::ui::Label>(frame);
  label->setFont(plat::ui::Font::systemFontOfSize(size));
  parent.addSubview(label);
  return label;
}

std::vector<std::shared_ptr<plat::ui::View>> buildLoginCell(plat::ui::InterfaceFileLoad& load) {
  // Frames are computed from the screen's width at build time; nothing in the builder recomputes
  // them if that width changes later.
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  const double inner = width - 2 * kLoginSide;
  auto cell = std::make_shared<LoginTableViewCell>(plat::ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, kLoginCellHeight}});
  auto& content = *cell->contentView();
  load.outlet("titleLabel", loginLabel(content, {{kLoginSide, 30}, {inner, 40}}, 25));

  LoginFormRow region = loginFormRow(content, 100, width);
  load.outlet("codeView", region.row);
  load.outlet("codeLine", region.line);
  load.outlet("regionLabel", loginLabel(*region.row, {{0, 0}, {80, kLoginRowHeight}}, 15));
  // With a 375-wide screen inner is 335, so the region labels take 0 to 80, 80 to 255 and 255 to
  // 335, and meet without overlapping.
  load.outlet("regionValueLabel", loginLabel(*region.row, {{80, 0}, {inner - 160, kLoginRowHeight}}, 15));
  auto calling = loginLabel(*region.row, {{inner - 80, 0}, {80, kLoginRowHeight}}, 15);
  calling->setTextAlignment(plat::ui::TextAlignment::Right);
  load.outlet("regionCodeLabel", calling);

  LoginFormRow phone = loginFormRow(content, 100 + kLoginRowHeight, width);
  load.outlet("phoneView", phone.row);
  load.outlet("phoneLine", phone.line);
  auto phoneField = std::make_shared<plat::ui::TextField>(Rect{{0, 0}, {inner, kLoginRowHeight}});
  phoneField->setKeyboardType(plat::ui::KeyboardType::PhonePad);
  phone.row->addSubview(phoneField);
  load.outlet("phoneText", phoneField);

  LoginFormRow code = loginFormRow(content, 100 + 2 * kLoginRowHeight, width);
  load.outlet("passwordView", code.row);
  load.outlet("passwordLine", code.line);
  load.outlet("codeLabel", loginLabel(*code.row, {{0, 0}, {80, kLoginRowHeight}}, 15));
  // The field gives up 80 to the label and 100 to the send button: with inner 335 it runs from 80
  // to 235, where the button begins.
  auto codeField = std::make_shared<plat::ui::TextField>(Rect{{80, 0}, {inner - 180, kLoginRowHeight}});
  codeField->setKeyboardType(plat::ui::KeyboardType::NumberPad);
  code.row->addSubview(codeField);
  load.outlet("codeText", codeField);
  auto send = std::make_shared<plat::ui::Button>(Rect{{inner - 100, 10}, {100, 30}});
  // Grey until a number is typed, but left on, so that a tap with no number
  // still gets its tip: a white title on no ground would not be seen at all.
  colourFormButton(*send, false);
  code.row->addSubview(send);
  load.outlet("sendBtn", send);

  auto signIn = std::make_shared<plat::ui::Button>(Rect{{kLoginSide, 100 + 3 * kLoginRowHeight + 40}, {inner, 44}});
  content.addSubview(signIn);
  load.outlet("loginBtn", signIn);
  auto agreement = loginLabel(content, {{kLoginSide, 100 + 3 * kLoginRowHeight + 100}, {inner, 30}}, 12);
  agreement->setTextAlignment(plat::ui::TextAlignment::Center);
  load.outlet("license", agreement);

  // The file's wiring of the two buttons to the cell's actions.
  std::weak_ptr<LoginTableViewCell> weakCell = cell;
  // Both handlers hold the cell weakly because the buttons sit inside it; a strong pointer kept by
  // its own subview would stop the cell from ever being freed.
  send->addTarget(
      cell.get(), [weakCell](plat::ui::Control& c) { if (auto self = weakCell.lock()) self->codeAction(c); },
      plat::ui::kControlEventTouchUpInside);
  signIn->addTarget(
      cell.get(), [weakCell](plat::ui::Control& c) { if (auto self = weakCell.lock()) self->loginAction(c); },
      plat::ui::kControlEventTouchUpInside);
  return {cell};
}

// A missing line reads as height 0, which a caller cannot tell from a line that was set to 0.
double lineHeightOf(const std::shared_ptr<plat::ui::View>& line) { return line ? line->frame().height() : 0; }

// Resizes from the bottom edge up, so the line stays on the row's lower border: a line at y 49
// with height 1 ends at 50, and a height of 0.5 moves it to y 49.5. A missing line is ignored.
void setLineHeightOf(const std::shared_ptr<plat::ui::View>& line, double h) {
  if (!line) return;
  Rect frame = line->frame();
  const double bottom = frame.maxY();
  frame.size.height = h;
  frame.origin.y = bottom - h;
  line->setFrame(frame);
}
}  // namespace

void LoginTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildLoginCell);
}

std::shared_ptr<LoginTableViewCell> LoginTableViewCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<LoginTableViewCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

// A view of the wrong type casts to null, so its getter then returns null, and an unknown name is
// dropped silently. Mind the prefixes: codeView and codeLine belong to the region row, while the
// row for the texted code is passwordView and passwordLine.
void LoginTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  auto label = [&] { return std::dynamic_pointer_cast<plat::ui::Label>(view); };
  auto field = [&] { return std::dynamic_pointer_cast<plat::ui::TextField>(view); };
  auto button = [&] { return std::dynamic_pointer_cast<plat::ui::Button>(view); };
  if (name == "titleLabel") titleLabel_ = label();
  else if (name == "codeView") codeView_ = view;
  else if (name == "regionLabel") regionLabel_ = label();
  else if (name == "regionValueLabel") regionValueLabel_ = label();
  else if (name == "regionCodeLabel") regionCodeLabel_ = label();
  else if (name == "phoneView") phoneView_ = view;
  else if (name == "phoneText") phoneText_ = field();
  else if (name == "passwordView") passwordView_ = view;
  else if (name == "codeLabel") codeLabel_ = label();
  else if (name == "codeText") codeText_ = field();
  else if (name == "sendBtn") sendBtn_ = button();
  else if (name == "loginBtn") loginBtn_ = button();
  else if (name == "license") license_ = label();
  else if (name == "codeLine") codeLine_ = view;
  else if (name == "phoneLine") phoneLine_ = view;
  else if (name == "passwordLine") passwordLine_ = view;
}

// Calling an empty std::function throws, so a tap that comes before the owner has set a callback
// must stop here.
void LoginTableViewCell::codeAction(plat::ui::Control&) {
  if (sendOption_) sendOption_();
}

void LoginTableViewCell::loginAction(plat::ui::Control&) {
  if (loginOption_) loginOption_();
}

double LoginTableViewCell::codeLineHeight() const { return lineHeightOf(codeLine()); }
void LoginTableViewCell::setCodeLineHeight(double h) { setLineHeightOf(codeLine(), h); }
double LoginTableViewCell::phoneLineHeight() const { return lineHeightOf(phoneLine()); }
void LoginTableViewCell::setPhoneLineHeight(double h) { setLineHeightOf(phoneLine(), h); }
// This pair works on the code row's separator, whereas codeLineHeight refers to the region row's.
double LoginTableViewCell::authCodeLineHeight() const { return lineHeightOf(passwordLine()); }
void LoginTableViewCell::setAuthCodeLineHeight(double h) { setLineHeightOf(passwordLine(), h); }
