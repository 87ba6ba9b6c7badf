// Toast: a short message in a dark rounded box that shows over the
// application's first window and leaves by itself after its duration,
// or at once when touched. A new toast replaces one still shown. Shared
// default settings (gravity, duration, font, shadow, corner radius,
// background, offsets) apply to every toast; `tip` is the application's
// one-line notice with those defaults. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace plat::ui {

class Label;

enum class ToastGravity { Top, Center, Bottom };

struct ToastSettings {
  ToastGravity gravity = ToastGravity::Center;
  int64_t durationMs = 1000;
  Font font = Font::systemFontOfSize(16);
  bool textShadow = true;
  Color shadowColor = Color::darkGrayColor();
  Size shadowOffset{1, 1};
  double cornerRadius = 5;
  Color background = Color::rgba(0, 0, 0, 0.6);
  Point offset{0, 0};
  // The largest box of the text; the toast is `padding` larger than it.
  Size maxTextSize{280, 80};
  double padding = 10;

  static ToastSettings& shared();
};

class Toast : public View {
 public:
  explicit Toast(std::string text, ToastSettings settings = ToastSettings::shared());
  ~Toast() override;

  // Shows a toast of the text with the shared settings (centred);
  // nothing for no text. Answers the toast shown.
  static std::shared_ptr<Toast> tip(const std::optional<std::string>& text);
  static std::shared_ptr<Toast> makeText(const std::string& text) { return std::make_shared<Toast>(text); }

  const std::string& text() const { return text_; }
  const ToastSettings& settings() const { return settings_; }
  void setGravity(ToastGravity g) { settings_.gravity = g; }
  void setDurationMs(int64_t ms) { settings_.durationMs = ms; }
  std::shared_ptr<Label> label() const { return label_; }

  // Over the application's first window, replacing a toast shown there.
  void show();
  void hide();
  bool isShowing() const { return showing_; }

  // The toast on screen, or null.
  static std::shared_ptr<Toast> current();
  static void resetForTesting();

  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  std::string text_;
  ToastSettings settings_;
  std::shared_ptr<Label> label_;
  bool showing_ = false;
  uint64_t timer_ = 0;
};

}  // namespace plat::ui
