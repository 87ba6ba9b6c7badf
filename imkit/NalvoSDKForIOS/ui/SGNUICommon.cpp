#include "imkit/NalvoSDKForIOS/ui/SGNUICommon.h"

#include "platform/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GraphicsContext.h"

void SGNUICommon::alert(const std::string& message, const std::string& title) {
  plat::MainLoop::main().post([message, title] {
    plat::ui::AlertView::create(title, message, {}, std::string(kOkButton))->show();
  });
}

plat::ui::Image::Ptr SGNUICommon::imageWithColor(const plat::ui::Color& color) {
  const plat::ui::Size size{1, 1};
  return plat::ui::drawImage(size, false, 1, [&](plat::ui::GraphicsContext& context) {
    context.setFillColor(color);
    context.fillRect(plat::ui::Rect(0, 0, size.width, size.height));
  });
}
