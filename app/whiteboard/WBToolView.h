// WBToolView: the 44-point tool strip of the whiteboard: the pencil-width
// slider (4 to 40) with a round preview of the width, and the eraser, back
// and clear buttons. It changes nothing itself: "Wb_PencilWidth" (on the
// slider's release only), "Wb_Eraser", "Wb_Back" and "Wb_Clear" go out
// with the owning screen as object. The owning screen's "Wb_Color" ends
// the eraser choice.
//
// itemlistview: a column of up to seven image buttons at the right edge;
// place 0 is the lowest and folds the others away with a half turn. Its
// delegate receives every tap. Main thread.
#pragma once

#include <array>
#include <memory>

#include "platform/Json.h"
#include "platform/ui/View.h"

class WBViewController;
namespace plat::ui {
class Button;
class Slider;
}  // namespace plat::ui

class WBToolView : public plat::ui::View {
 public:
  explicit WBToolView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~WBToolView() override;

  void sliderValueChanging(plat::ui::Slider& slider);
  void sliderValueChanged(plat::ui::Slider& slider);
  void doActionEraser();
  void doActionBack();
  void doActionClear();

  void drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;

  std::shared_ptr<WBViewController> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<WBViewController>& controller) { controller_ = controller; }
  int pencilWidth() const { return pencilWidth_; }
  bool selectEraser() const { return bSelectEraser_; }
  plat::ui::Slider& slider() const { return *sliderPencilWidth_; }
  plat::ui::Button& buttonEraser() const { return *buttonEraser_; }
  plat::ui::Button& buttonBack() const { return *buttonBack_; }
  plat::ui::Button& buttonClear() const { return *buttonClear_; }

 private:
  void setupSlider();
  void setupButtons();
  void post(const char* name, const Json::Value& info = Json::Value());

  int pencilWidth_ = 8;
  bool bSelectEraser_ = false;
  std::shared_ptr<plat::ui::Slider> sliderPencilWidth_;
  std::shared_ptr<plat::ui::Button> buttonEraser_;
  std::shared_ptr<plat::ui::Button> buttonBack_;
  std::shared_ptr<plat::ui::Button> buttonClear_;
  std::weak_ptr<WBViewController> controller_;
};

class itemlistdelegate {
 public:
  virtual ~itemlistdelegate() = default;
  virtual void itemAction(plat::ui::Button& button) = 0;
};

class itemlistview : public plat::ui::View {
 public:
  static constexpr int kPlaces = 7;

  explicit itemlistview(const plat::ui::Rect& frame = plat::ui::Rect());

  // Each entry a string (the normal image) or a list of two strings (the
  // normal and the selected image); at most seven are used.
  void setImgarry(const Json::Value& entries);
  const Json::Value& imgarry() const { return arry_; }
  // None for a place that received no entry.
  plat::ui::Button* getbtn(int index) const;
  // Folds (flag set) or unfolds the buttons above place 0 over 0.5 s; the
  // toggle button takes no touches meanwhile.
  void toggleAnima(bool fold, plat::ui::Button& toggle);

  itemlistdelegate* delegate() const { return delegate_; }
  void setDelegate(itemlistdelegate* delegate) { delegate_ = delegate; }

 private:
  std::array<std::shared_ptr<plat::ui::Button>, kPlaces> btn_;
  Json::Value arry_;
  itemlistdelegate* delegate_ = nullptr;
};
