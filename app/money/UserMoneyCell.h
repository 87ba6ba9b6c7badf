// UserMoneyCell: the balance card shared by the wallet and the recharge
// screen: a title, the balance, a line of money tips, and the recharge and
// conversion buttons (the conversion in an area of its own, which can be
// hidden). Its background stretches while the table is pulled down. From
// the interface file "UserMoneyCell" (registered here). Owned by its
// screen; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

// The balance card's and the pay cell's two actions.
class UserMoneyDelegate {
 public:
  virtual ~UserMoneyDelegate() = default;
  virtual void recharge() {}
  virtual void withDrawCash() {}
};

class UserMoneyCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "UserMoneyCell";
  // The background's top while the table is not pulled.
  static constexpr double kBackgroundTop = -64;

  using BaseCell::BaseCell;
  static std::shared_ptr<UserMoneyCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;
  void updateViewForLanguage();

  void rechargeClick();
  void withDrawCashClick();
  // y: the table's vertical offset; a pull (y ≤ 0) stretches the background.
  void updateBgImageWithScrollY(double y);

  void setDelegate(std::weak_ptr<UserMoneyDelegate> d) { delegate_ = std::move(d); }

  std::shared_ptr<plat::ui::Label> title() const { return title_.lock(); }
  std::shared_ptr<plat::ui::Label> cashLabel() const { return cashLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> withDrawLab() const { return withDrawLab_.lock(); }
  std::shared_ptr<plat::ui::Button> payBtn() const { return payBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> withdrawBtn() const { return withdrawBtn_.lock(); }
  std::shared_ptr<plat::ui::View> btnView() const { return btnView_.lock(); }
  std::shared_ptr<plat::ui::View> btnView2() const { return btnView2_.lock(); }

  // The layout constraints' constants.
  double bgHeight = kBackgroundTop;
  double bgLeft = 0;
  double bgRight = 0;
  double btnView1Width = 0;
  double btn2ViewWidth = 0;
  double view1BottomLimit = 0;
  double view1BottomHeight = 0;
  double btnView2Height = 0;
  // Taken from the layout after loading.
  double originMainHeight = 0;
  double originView1BottomHeight = 0;
  double originBtnView2Height = 0;

 private:
  std::weak_ptr<UserMoneyDelegate> delegate_;
  std::weak_ptr<plat::ui::View> background_;
  std::weak_ptr<plat::ui::Label> title_;
  std::weak_ptr<plat::ui::Label> cashLabel_;
  std::weak_ptr<plat::ui::Label> withDrawLab_;
  std::weak_ptr<plat::ui::Button> payBtn_;
  std::weak_ptr<plat::ui::Button> withdrawBtn_;
  std::weak_ptr<plat::ui::View> btnView_;
  std::weak_ptr<plat::ui::View> btnView2_;
};
