// SingleEditViewController: the one-line editor of a single profile value
// (edit types 0 nickname, 5 title, 6 good-at topic). Until the editor
// itself is built this screen only keeps what its caller gives it and
// hands the content to the delegate, unchanged, when done() runs. Pushed by
// its caller; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

inline constexpr int32_t kSingleEditNickname = 0;
inline constexpr int32_t kSingleEditJobTitle = 5;
inline constexpr int32_t kSingleEditGoodTopic = 6;

class SingleEditViewControllerDelegate {
 public:
  virtual ~SingleEditViewControllerDelegate() = default;
  virtual void singleEditViewEndEdited(const std::string& text, int32_t editType) {
    (void)text;
    (void)editType;
  }
};

class SingleEditViewController : public BaseViewController {
 public:
  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  int32_t editType() const { return editType_; }
  void setEditType(int32_t t) { editType_ = t; }
  void setDelegate(std::weak_ptr<SingleEditViewControllerDelegate> d) { delegate_ = std::move(d); }

  // Hands the content to the delegate and returns to the previous screen.
  void done();

 private:
  std::string content_;
  int32_t editType_ = kSingleEditNickname;
  std::weak_ptr<SingleEditViewControllerDelegate> delegate_;
};
