/*
 * Asks the main screen for its idiom on each call; every idiom but Pad gets the phone width.
 */
#include "app/ui/UIAdapterUtil.h"

#include "platform/ui/Screen.h"

namespace {
constexpr int kPadItemWidth = 50;
constexpr int kPhoneItemWidth = 40;
}  // namespace

int UIAdapterUtil::getSuperStudentListItemWidth() {
  const bool pad =
      plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad;
  return pad ? kPadItemWidth : kPhoneItemWidth;
}
