#include "app/course/CongratulationCell.h"

#include "app/core/LangUtil.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
namespace congratulationcell {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";

std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<CongratulationCell>(ui::TableViewCellStyle::Default, CongratulationCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, CongratulationCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto crown = std::make_shared<ui::ImageView>(ui::Rect{{(width - 44) / 2, 24}, {44, 44}});
  crown->setImage(ui::Image::imageNamed("crown"));
  auto title = std::make_shared<ui::Label>(ui::Rect{{15, 80}, {width - 30, 24}});
  title->setFont(ui::Font::boldSystemFontOfSize(18));
  title->setTextColor(ui::Color::fromBytes(242, 173, 46));
  title->setTextAlignment(ui::TextAlignment::Center);
  auto bottom = std::make_shared<ui::Label>(ui::Rect{{15, 110}, {width - 30, 44}});
  bottom->setFont(ui::Font::systemFontOfSize(13));
  bottom->setTextColor(ui::Color::fromBytes(90, 90, 90));
  bottom->setTextAlignment(ui::TextAlignment::Center);
  bottom->setNumberOfLines(0);
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  for (const auto& v : {std::static_pointer_cast<ui::View>(crown), std::static_pointer_cast<ui::View>(title),
                        std::static_pointer_cast<ui::View>(bottom), line}) {
    content.addSubview(v);
  }
  load.outlet("contratulationLabel", title);
  load.outlet("bottomLabel", bottom);
  load.outlet("line", line);
  return {cell};
}
}  // namespace congratulationcell
}  // namespace

void CongratulationCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, congratulationcell::build);
}

std::shared_ptr<CongratulationCell> CongratulationCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<CongratulationCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto l = cell->contratulationLabel()) l->setText(LangUtil::langForKey("congratulation", congratulationcell::kTable));
  if (auto l = cell->bottomLabel()) {
    l->setText(LangUtil::langForKey("from_now_on_you_can_take_vip_students", congratulationcell::kTable));
  }
  cell->bottomLine_ = 0.5;
  cell->setCellHeight(kHeight);
  return cell;
}

void CongratulationCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "contratulationLabel") contratulationLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "bottomLabel") bottomLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "line") line_ = view;
}

void CongratulationCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  const plat::ui::Rect b = bounds();
  if (auto line = line_.lock()) line->setFrame({{0, b.height() - bottomLine_}, {b.width(), bottomLine_}});
}
