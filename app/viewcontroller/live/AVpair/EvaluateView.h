// EvaluateView: a small popup over the whole window that fetches a lesson
// record and shows the lesson's minutes and cost until it is touched.
// Built from the interface file "EvaluateView"; no screen shows it yet.
// Owned by the key window while shown; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class EvaluateView : public plat::ui::View, public plat::ui::InterfaceFileObject, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "EvaluateView";
  static constexpr double kCorner = 5;
  static constexpr double kCloseSeconds = 0.2;

  explicit EvaluateView(const plat::ui::Rect& frame = plat::ui::Rect());
  static void registerInterfaceFile();
  // Loads the popup and asks for the record of `recordId`.
  static std::shared_ptr<EvaluateView> initWithTitle(const std::string& recordId);

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void show();
  void close();
  void clicked(plat::ui::Button& button);
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void fillWithRecord(const Json::Value& record);

  plat::ui::View* contentView() const { return contentView_.get(); }
  plat::ui::Label* timeLab() const { return timeLab_.get(); }
  plat::ui::Label* moneyLab() const { return moneyLab_.get(); }
  void setBtnClick(std::function<void(int64_t)> block) { btnClick_ = std::move(block); }
  bool isNoneCancel() const { return isNoneCancel_; }
  void setIsNoneCancel(bool on) { isNoneCancel_ = on; }
  Json::Value& userinfo() { return userinfo_; }

 private:
  std::shared_ptr<plat::ui::View> contentView_;
  std::shared_ptr<plat::ui::Label> timeLab_;
  std::shared_ptr<plat::ui::Label> moneyLab_;
  std::function<void(int64_t)> btnClick_;
  bool isNoneCancel_ = false;
  Json::Value userinfo_{Json::objectValue};
};
