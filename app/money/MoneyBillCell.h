// MoneyBillCell: the header of the bill detail: the signed amount (green
// income, dark expense) with its caption, the bill's kind, its time and its
// transaction number, and the details caption. The kind and number rows
// grow for texts that take more than one line. Sets its own height to the
// bottom of its last row. From the interface file "MoneyBillCell"
// (registered here), without selection highlight. Owned by its table; main
// thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class BillCell;
namespace plat::ui {
class Label;
}

class MoneyBillCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MoneyBillCell";
  // The rows' height as the interface file lays them out.
  static constexpr double kRowHeight = 44;
  static constexpr double kAmountRowHeight = 80;

  using plat::ui::TableViewCell::TableViewCell;
  static std::shared_ptr<MoneyBillCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  void updateWithBillModel(const BillCell& bill);
  void setMoneyText(const BillCell& bill);
  void setMoneyTitleText(const std::string& text);
  void setTitle2Text(const std::string& text);
  void setTimeText(double createTimeMs);
  void setCourseTitleText(const std::string& text);
  void setBillTitleText(const std::string& text);
  // The kind text of the header for the bill's order_src.
  static std::string kindText(const BillCell& bill);

  std::shared_ptr<plat::ui::Label> title1() const { return title1_.lock(); }
  std::shared_ptr<plat::ui::Label> money() const { return money_.lock(); }
  std::shared_ptr<plat::ui::Label> title2() const { return title2_.lock(); }
  std::shared_ptr<plat::ui::Label> courseTitle() const { return courseTitle_.lock(); }
  std::shared_ptr<plat::ui::Label> timeTipsLab() const { return timeTipsLab_.lock(); }
  std::shared_ptr<plat::ui::Label> time() const { return time_.lock(); }
  std::shared_ptr<plat::ui::Label> billNumLab() const { return billNumLab_.lock(); }
  std::shared_ptr<plat::ui::Label> billTitle() const { return billTitle_.lock(); }
  std::shared_ptr<plat::ui::Label> billDetailLab() const { return billDetailLab_.lock(); }
  std::shared_ptr<plat::ui::View> view5() const { return view5_.lock(); }

  // The layout constraints' constants.
  double view2Height = kRowHeight;
  double view4Height = kRowHeight;
  double view2BottomLineHeight = 1;
  double view3BottomLineHeight = 1;

 private:
  double grownHeight(const std::string& text) const;

  std::weak_ptr<plat::ui::Label> title1_;
  std::weak_ptr<plat::ui::Label> money_;
  std::weak_ptr<plat::ui::Label> title2_;
  std::weak_ptr<plat::ui::Label> courseTitle_;
  std::weak_ptr<plat::ui::Label> timeTipsLab_;
  std::weak_ptr<plat::ui::Label> time_;
  std::weak_ptr<plat::ui::Label> billNumLab_;
  std::weak_ptr<plat::ui::Label> billTitle_;
  std::weak_ptr<plat::ui::Label> billDetailLab_;
  std::weak_ptr<plat::ui::View> view1_;
  std::weak_ptr<plat::ui::View> view2_;
  std::weak_ptr<plat::ui::View> view3_;
  std::weak_ptr<plat::ui::View> view4_;
  std::weak_ptr<plat::ui::View> view5_;
  std::weak_ptr<plat::ui::View> view2Line_;
  std::weak_ptr<plat::ui::View> view3Line_;
};
