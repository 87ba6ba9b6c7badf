// TextViewController: the multi-line editor of a text that may hold
// pictures. Until the editor itself is built this screen only keeps what
// its caller gives it (content, title, limits and tips) and, when done()
// runs, hands a changed content with no pictures to the delegate; an
// unchanged one closes without a result. Pushed by its caller; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/Image.h"

class TextViewControllerDelegate {
 public:
  virtual ~TextViewControllerDelegate() = default;
  virtual void editTextViewDidFinish(const std::string& text, const std::vector<plat::ui::Image::Ptr>& files,
                                     const std::vector<std::string>& fileNames) {
    (void)text;
    (void)files;
    (void)fileNames;
  }
};

class TextViewController : public BaseViewController {
 public:
  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; original_ = c; }
  void setDelegate(std::weak_ptr<TextViewControllerDelegate> d) { delegate_ = std::move(d); }
  int64_t maxCount() const { return maxCount_; }
  void setMaxCount(int64_t n) { maxCount_ = n; }
  const std::string& notNullTip() const { return notNullTip_; }
  void setNotNullTip(const std::string& t) { notNullTip_ = t; }
  const std::string& maxLengthTip() const { return maxLengthTip_; }
  void setMaxLengthTip(const std::string& t) { maxLengthTip_ = t; }

  // The user's text (as typing would leave it).
  void setEditedText(const std::string& text) { content_ = text; }
  void done();

 private:
  std::string content_;
  std::string original_;
  int64_t maxCount_ = 0;
  std::string notNullTip_;
  std::string maxLengthTip_;
  std::weak_ptr<TextViewControllerDelegate> delegate_;
};
