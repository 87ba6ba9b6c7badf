// ProgressHUD: the progress overlay shown over a view (the key window by
// default) while work runs: a rounded dark box with an indeterminate
// spinner, a horizontal progress bar or text alone, a label and a details
// label, a margin around its content; while it takes touches the views
// under it get none. It hides at once or after a delay (animated: it fades
// out in 0.3 s). Shown overlays are kept in a process-wide list, oldest
// first, that the host and tests read. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate = 0, Determinate, DeterminateHorizontalBar, AnnularDeterminate, CustomView, Text };

inline constexpr double kProgressHUDFadeSeconds = 0.3;

class ProgressHUD : public View {
 public:
  explicit ProgressHUD(const Rect& frame = Rect());
  ~ProgressHUD() override;

  // A new overlay over the key window (no window: kept in the list
  // only), on screen at once, with the text as its label.
  static std::shared_ptr<ProgressHUD> show(bool animated, std::string text = {});
  // A new overlay over `view`, on screen at once.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
  // Hides the newest overlay over `view`; false when there is none.
  static bool hideHUDForView(View* view, bool animated);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  const std::string& text() const { return labelText_; }
  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& text);
  const std::string& detailsLabelText() const { return detailsText_; }
  void setDetailsLabelText(const std::string& text);
  double margin() const { return margin_; }
  void setMargin(double m) { margin_ = m; setNeedsLayout(); }
  // 0 to 1, for the determinate modes.
  double progress() const { return progress_; }
  void setProgress(double p);
  std::shared_ptr<View> customView() const { return custom_; }
  void setCustomView(std::shared_ptr<View> v);
  // The box around the content, and the label (tests, layout).
  std::shared_ptr<View> bezelView() const { return bezel_; }
  std::shared_ptr<Label> label() const { return label_; }
  void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }

  bool animated() const { return animated_; }
  bool isVisible() const { return visible_; }
  // Takes the overlay off the screen; a hidden overlay stays hidden.
  void hide(bool animated);
  // The same after `delay` seconds on the main loop's clock.
  void hide(bool animated, double delay);

  View* hitTest(Point point) override;
  void layoutSubviews() override;
  std::string dumpDetails() const override;

  static std::vector<std::shared_ptr<ProgressHUD>> visibleHUDs();
  static void resetForTesting();

 private:
  void showIn(View* view, bool animated);
  void updateMode();

  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  std::string labelText_;
  std::string detailsText_;
  double margin_ = 20;
  double progress_ = 0;
  bool animated_ = false;
  bool visible_ = false;
  uint64_t pendingHide_ = 0;
  std::function<void()> completion_;
  std::shared_ptr<View> bezel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<View> barTrack_;
  std::shared_ptr<View> barFill_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> details_;
  std::shared_ptr<View> custom_;
};

}  // namespace plat::ui
