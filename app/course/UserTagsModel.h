// UserTagsModel: one tag shown as a button on a user's page: `key` and the
// button's text `value`, read from "key" and "value" (missing or null:
// empty). UserTagsView: the view of such a tag; the settings kit replaces
// a row made from it with a row of tag buttons, so it keeps only the
// record for now. Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"
#include "platform/ui/View.h"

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

class UserTagsView : public plat::ui::View {
 public:
  using plat::ui::View::View;
  const std::shared_ptr<UserTagsModel>& userTagsModel() const { return model_; }
  void setUserTagsModel(std::shared_ptr<UserTagsModel> model) { model_ = std::move(model); }

 private:
  std::shared_ptr<UserTagsModel> model_;
};
