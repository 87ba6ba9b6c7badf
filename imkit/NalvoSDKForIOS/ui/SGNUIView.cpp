#include "imkit/NalvoSDKForIOS/ui/SGNUIView.h"

#include <typeinfo>

#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

SGNUIView::SGNUIView(const plat::ui::Rect& frame) : View(frame), keyboardRect_() {}

plat::ui::View* SGNUIView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = View::hitTest(point);
  // Exactly a text field or text view, not a subclass of either.
  if (hit && typeid(*hit) != typeid(plat::ui::TextField) &&
      typeid(*hit) != typeid(plat::ui::TextView))
    endEditing(true);
  return hit;
}

void SGNUIView::refreshKeyboardState(const plat::Notification&) {
  const std::vector<plat::ui::Window*> windows =
      plat::ui::Application::sharedApplication().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    plat::ui::Window* window = *it;
    if (window->isOpaque() || !plat::text::hasPrefix(window->className(), "UIText")) continue;
    const bool hidden = window->isHidden();
    window->setHidden(true);
    window->setHidden(hidden);
    break;
  }
}
