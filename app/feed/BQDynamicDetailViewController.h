// BQDynamicDetailViewController: the page of one post, pushed by its
// caller with the post's record (`model`, shared with the list that opened
// it) or only its id (`dynamic_id`), the opener's kind (`type`) and the
// table it reloads after it has changed the record (`f_tabel`, held
// weakly). The post, its comments and the comment bar come with the
// feed's screens; until then the screen keeps what it is given and shows
// nothing. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class BQDynamicModel;

namespace plat::ui {
class TableView;
}

class BQDynamicDetailViewController : public BaseViewController {
 public:
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setModel(std::shared_ptr<BQDynamicModel> model) { model_ = std::move(model); }
  const std::string& dynamic_id() const { return dynamicId_; }
  void setDynamic_id(std::string id) { dynamicId_ = std::move(id); }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  std::shared_ptr<plat::ui::TableView> f_tabel() const { return fTabel_.lock(); }
  void setF_tabel(const std::shared_ptr<plat::ui::TableView>& table) { fTabel_ = table; }

 private:
  std::shared_ptr<BQDynamicModel> model_;
  std::string dynamicId_;
  int32_t type_ = 0;
  std::weak_ptr<plat::ui::TableView> fTabel_;
};
