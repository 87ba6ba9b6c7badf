// The settings-table kit's description of a grouped table: groups of items
// (an icon, a title, a subtitle, what a tap does, which screen it opens,
// or which interface file's view the row shows with its records). Kinds:
// a plain item (no accessory), an arrow item, a label item (a right-hand
// text) and a switch item. HLSettingCell renders any of them. Plain
// records; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseViewController;
namespace plat {
class Record;
}

class HLSettingItem {
 public:
  using Option = std::function<void()>;
  // Makes the screen a tap opens; empty for none.
  using ScreenClass = std::function<std::shared_ptr<BaseViewController>()>;
  using Records = std::vector<std::shared_ptr<plat::Record>>;

  virtual ~HLSettingItem() = default;

  // An item of the named kind with the given fields set.
  template <class Item = HLSettingItem>
  static std::shared_ptr<Item> itemWithIcon(const std::string& icon, const std::string& title) {
    auto item = std::make_shared<Item>();
    item->setIcon(icon);
    item->setTitle(title);
    return item;
  }
  template <class Item = HLSettingItem>
  static std::shared_ptr<Item> itemWithIconRightIcon(const std::string& icon, const std::string& rightIcon) {
    auto item = std::make_shared<Item>();
    item->setIcon(icon);
    item->setRightIcon(rightIcon);
    return item;
  }
  template <class Item = HLSettingItem>
  static std::shared_ptr<Item> itemWithIcon(const std::string& icon, const std::string& title,
                                            const std::string& rightIcon) {
    auto item = itemWithIcon<Item>(icon, title);
    item->setRightIcon(rightIcon);
    return item;
  }

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& t) { title_ = t; }
  const std::string& icon() const { return icon_; }
  void setIcon(const std::string& v) { icon_ = v; }
  const std::string& rightIcon() const { return rightIcon_; }
  void setRightIcon(const std::string& v) { rightIcon_ = v; }
  const std::string& subTitle() const { return subTitle_; }
  void setSubTitle(const std::string& v) { subTitle_ = v; }
  const std::string& nibName() const { return nibName_; }
  void setNibName(const std::string& v) { nibName_ = v; }
  const Records& modelArray() const { return modelArray_; }
  void setModelArray(Records v) { modelArray_ = std::move(v); }
  const Option& option() const { return option_; }
  void setOption(Option v) { option_ = std::move(v); }

 private:
  std::string title_;
  std::string icon_;
  std::string rightIcon_;
  std::string subTitle_;
  std::string nibName_;
  Records modelArray_;
  Option option_;
};

class HLSettingArrowItem : public HLSettingItem {
 public:
  static std::shared_ptr<HLSettingArrowItem> itemWithIcon(const std::string& icon, const std::string& title,
                                                          ScreenClass destVcClass) {
    auto item = HLSettingItem::itemWithIcon<HLSettingArrowItem>(icon, title);
    item->setDestVcClass(std::move(destVcClass));
    return item;
  }
  const ScreenClass& destVcClass() const { return destVcClass_; }
  void setDestVcClass(ScreenClass v) { destVcClass_ = std::move(v); }

 private:
  ScreenClass destVcClass_;
};

class HLSettingLabelItem : public HLSettingItem {
 public:
  static std::shared_ptr<HLSettingLabelItem> itemWithIcon(const std::string& icon, const std::string& title,
                                                          const std::string& text, ScreenClass destVcClass) {
    auto item = HLSettingItem::itemWithIcon<HLSettingLabelItem>(icon, title);
    item->setDestVcClass(std::move(destVcClass));
    item->setText(text);
    return item;
  }
  const std::string& text() const { return text_; }
  void setText(const std::string& v) { text_ = v; }
  const ScreenClass& destVcClass() const { return destVcClass_; }
  void setDestVcClass(ScreenClass v) { destVcClass_ = std::move(v); }

 private:
  std::string text_;
  ScreenClass destVcClass_;
};

class HLSettingSwitchItem : public HLSettingItem {};

class HLSettingGroup {
 public:
  using Items = std::vector<std::shared_ptr<HLSettingItem>>;

  const std::string& header() const { return header_; }
  void setHeader(const std::string& v) { header_ = v; }
  const std::string& footer() const { return footer_; }
  void setFooter(const std::string& v) { footer_ = v; }
  // Made empty on first read; the list set is shared with the caller.
  const std::shared_ptr<Items>& items() {
    if (!items_) items_ = std::make_shared<Items>();
    return items_;
  }
  void setItems(std::shared_ptr<Items> items) { items_ = std::move(items); }

 private:
  std::string header_;
  std::shared_ptr<Items> items_;
  std::string footer_;
};
