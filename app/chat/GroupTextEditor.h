// GroupTextEditor: what the owner's two editors of a super-student group
// (its name and its bulletin) share: the text they open with, the group
// id, the block that gets the saved text, the "save" button, the length
// check while typing and the two-step save (the application server's
// "superstudent/group/modifyInfo", then the IM group of the same id). The
// editors say what is typed, how it is measured and which IM change to
// ask for. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "imkit/Vossa/source/ZELGroupManager.h"

class GroupTextEditor : public BaseViewController {
 public:
  using TextBlock = std::function<void(const std::string& text)>;

  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(const std::string& groupId) { groupId_ = groupId; }
  const TextBlock& textBlock() const { return textBlock_; }
  void setTextBlock(TextBlock block) { textBlock_ = std::move(block); }
  bool isSaveEnabled() const;

  // The save button.
  virtual void done() = 0;

 protected:
  // Asks the IM kit for the change; answers what the kit's call answered
  // (not 0: nothing was started, no block follows).
  using ImChange = std::function<int32_t(ZELGroupManager::Succ succ, ZELGroupManager::Fail fail)>;
  // One save, after the editor ended editing.
  struct Save {
    std::string typed;     // the input's text as typed
    bool empty = false;    // refused as empty, with `emptyKey`
    const char* emptyKey = "";
    bool unchanged = false;  // nothing to save: the editor closes
    bool closeAnimated = true;
    const char* field = "";  // of the server's dictionary
    ImChange imChange;
  };

  // Puts the "save" button at the right of the navigation bar.
  void addSaveButton();
  void setSaveEnabled(bool enabled);
  // The length check after a change of the input: nothing while an input
  // method composes; a text within the limit is remembered, another is
  // replaced by the remembered one (empty before any) with the
  // "text_area_length_max" toast.
  void checkLength(bool composing, const std::string& typed, bool withinLimit,
                   const std::function<void(const std::string&)>& setInput);
  void save(Save request);

 private:
  std::string text_;
  std::string groupId_;
  TextBlock textBlock_;
  std::optional<std::string> remembered_;
};
