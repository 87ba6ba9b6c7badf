// UserTagsModel: one tag shown as a button on a user's page: `key` and the
// button's text `value`, read from "key" and "value" (missing or null:
// empty). UserTagsView: one such tag as a button (`tagBtn`, filling the
// view) titled with its value; the settings kit lays rows of them out.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"
#include "app/core/BaseView.h"
#include "platform/ui/Button.h"

class UserTagsModel : public BaseModel {
  PLAT_RECORD(UserTagsModel)

  static UserTagsModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  static UserTagsModel formatWithDic(const Json::Value& dic);

  // The tag's display text.
  const std::string& value() const { return value_; }
  void setValue(const std::string& v) { value_ = v; }
  const std::string& key() const { return key_; }
  void setKey(const std::string& k) { key_ = k; }

 private:
  std::string key_;
  std::string value_;
};

class UserTagsView : public BaseView {
 public:
  explicit UserTagsView(const plat::ui::Rect& frame = plat::ui::Rect())
      : BaseView(frame), tagBtn_(std::make_shared<plat::ui::Button>(plat::ui::Rect{{0, 0}, frame.size})) {
    tagBtn_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
    addSubview(tagBtn_);
  }
  std::shared_ptr<plat::ui::Button> tagBtn() const { return tagBtn_; }
  const std::shared_ptr<UserTagsModel>& userTagsModel() const { return model_; }
  // Keeps the record; the button's normal title becomes its value.
  void setUserTagsModel(std::shared_ptr<UserTagsModel> model) {
    model_ = std::move(model);
    tagBtn_->setTitle(model_ ? model_->value() : std::string(), plat::ui::kControlStateNormal);
  }

 private:
  std::shared_ptr<plat::ui::Button> tagBtn_;
  std::shared_ptr<UserTagsModel> model_;
};
