#include "app/account/SignInForm.h"

#include "app/core/LangUtil.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr const char* kSendTimerKey = "sendTimer";
constexpr const char* kReSendKey = "reSend";
}  // namespace

plat::ui::AttributedString agreementLine(const std::string& left, const std::string& right) {
  plat::ui::TextAttributes dark;
  dark.font = plat::ui::Font::systemFontOfSize(12);
  dark.foregroundColor = plat::ui::Color::fromBytes(51, 51, 51);
  plat::ui::TextAttributes green = dark;
  green.foregroundColor = plat::ui::Color::fromBytes(47, 202, 137);
  plat::ui::AttributedString line(left, dark);
  line.append(plat::ui::AttributedString(right, green));
  return line;
}

void darkTitleBar(plat::ui::NavigationController& nav) {
  auto bar = nav.navigationBar();
  plat::ui::TextAttributes title;
  title.font = plat::ui::Font::systemFontOfSize(25);
  title.foregroundColor = plat::ui::Color::blackColor();
  bar->setTitleTextAttributes(title);
  bar->setTintColor(plat::ui::Color::blackColor());
}

void paintFormButton(plat::ui::Button& button, bool enabled) {
  button.setEnabled(enabled);
  colourFormButton(button, enabled);
}

void colourFormButton(plat::ui::Button& button, bool enabled) {
  button.setBackgroundColor(enabled ? plat::ui::Color::fromBytes(246, 171, 43)
                                    : plat::ui::Color::fromBytes(178, 178, 178));
}

void titleFormButton(plat::ui::Button& button, const char* key) {
  const std::string title = LangUtil::langForKey(key);
  button.setTitle(title, plat::ui::kControlStateNormal);
  button.setTitle(title, plat::ui::kControlStateDisabled);
}

void SendCodeCountdown::run(const std::shared_ptr<plat::ui::Button>& button) {
  button_ = button;
  count_ = kSeconds;
  if (button) button->setEnabled(false);
  timer_ = plat::Timer(plat::seconds(1), true, [this] { step(); });
  step();
}

void SendCodeCountdown::step() {
  auto button = button_.lock();
  if (button) {
    const std::string title = plat::text::replaceOccurrences(LangUtil::langForKey(kSendTimerKey), "%d",
                                                             plat::text::textFromInteger(count_));
    button->setTitle(title, plat::ui::kControlStateNormal);
    button->setTitle(title, plat::ui::kControlStateDisabled);
  }
  const int before = count_--;
  if (before >= 2) {
    if (button) paintFormButton(*button, false);
    canSetSendBtn_ = false;
    return;
  }
  timer_.invalidate();
  count_ = 0;
  if (button) {
    titleFormButton(*button, kReSendKey);
    paintFormButton(*button, true);
  }
  canSetSendBtn_ = true;
}
