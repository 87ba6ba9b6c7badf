// MoneyHistoryCell: the row of one money movement: a picture, a first and
// a second line, the signed amount and under it the pending amount or the
// struck list price. Three configurations: the wallet's rows (with an
// arrow and a dot for an unopened unpaid-bill notice), the bill rows of
// the bill detail and the recharge screen, and the entries of a live
// lesson's gift, reward and course-fee lists. From the interface file
// "MoneyHistoryCell" (registered here; reuse identifier "tableCell").
// Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

class BillCell;
namespace plat::ui {
struct Color;
class ImageView;
class Label;
}  // namespace plat::ui

class MoneyHistoryCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MoneyHistoryCell";
  static constexpr const char* kReuseIdentifier = "tableCell";
  static constexpr double kHeight = 55;
  // The amount's offset while a line stands under it.
  static constexpr double kOffsetWithLine = -8;
  static constexpr const char* kPlaceholderImage = "default_head.jpg";

  using plat::ui::TableViewCell::TableViewCell;
  static std::shared_ptr<MoneyHistoryCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  // The wallet's row.
  void updateForMoneyMainView(const BillCell& bill);
  // The row of a bill in the bill detail and the recharge screen.
  void updateWithBillModel(const BillCell& bill);
  // An entry of a live-lesson bill's sub-lists; its user from the cache.
  void updateWithDetailData(const BillCell& bill, const BillCell& entry);

  void updateUserIcons(const BillCell& bill);
  // "《title》", or "《》" without a title.
  static std::string getLiveText(const BillCell& bill);
  // The struck list price of `model` or the pending text under the amount,
  // and the amount's offset.
  void setOriginMoney(const std::string& pending, const BillCell& model);

  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::Label> name() const { return name_.lock(); }
  std::shared_ptr<plat::ui::Label> lab1() const { return lab1_.lock(); }
  std::shared_ptr<plat::ui::Label> money() const { return money_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  std::shared_ptr<plat::ui::Label> readyToPayLabel() const { return readyToPayLabel_.lock(); }
  std::shared_ptr<plat::ui::ImageView> skipPng() const { return skipPng_.lock(); }
  std::shared_ptr<plat::ui::View> tipsView() const { return tipsView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> vipIcon() const { return vipIcon_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownIcon() const { return crownIcon_.lock(); }
  std::shared_ptr<plat::ui::Label> originLab() const { return originLab_.lock(); }
  // The line through the list price: shown exactly while one is struck.
  std::shared_ptr<plat::ui::View> originStrike() const { return originStrike_.lock(); }

  // The layout constraints' constants.
  double bottomLineHeight() const { return bottomLineHeight_; }
  double moneyRightLimit() const { return moneyRightLimit_; }
  double view2Right() const { return view2Right_; }
  double lab1Leading() const { return lab1Leading_; }
  double priceCenterConstraint() const { return priceCenterConstraint_; }
  // The name of the kind icon shown, empty while the picture is a download.
  const std::string& iconName() const { return iconName_; }
  // The address of the picture download, empty for an icon.
  const std::string& pictureURL() const { return pictureURL_; }

 private:
  void setLayout(double moneyRight, bool arrow, double textRight);
  void showIcon(const std::string& name);
  void download(const std::string& path);
  void showPlaceholder();
  void setSecondLine(const std::string& text, const plat::ui::Color& color);
  // "+" or "-" and the amount text; income in green when asked, else dark.
  void setSignedAmount(bool income, double fen, bool greenIncome);
  // The pending line of bill and entry rows: "not collected" and the
  // amount for income, the to-pay format for expense.
  static std::string pendingText(bool income, double fen);
  // A gift's second line ("Gift" in orange) and its user's marks.
  void readGift(const BillCell& bill, std::string& line, plat::ui::Color& second);
  // The two lines, and the kind's icon or else the download of `picture`.
  void showReading(const std::string& first, const std::string& line, const plat::ui::Color& second,
                   const std::string& icon, const std::string& picture);

  double bottomLineHeight_ = 1;
  double moneyRightLimit_ = 10;
  double view2Right_ = 75;
  double lab1Leading_ = 0;
  double priceCenterConstraint_ = 0;
  std::string iconName_;
  std::string pictureURL_;
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::Label> name_;
  std::weak_ptr<plat::ui::Label> lab1_;
  std::weak_ptr<plat::ui::Label> money_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  std::weak_ptr<plat::ui::Label> readyToPayLabel_;
  std::weak_ptr<plat::ui::ImageView> skipPng_;
  std::weak_ptr<plat::ui::View> tipsView_;
  std::weak_ptr<plat::ui::ImageView> vipIcon_;
  std::weak_ptr<plat::ui::ImageView> crownIcon_;
  std::weak_ptr<plat::ui::Label> originLab_;
  std::weak_ptr<plat::ui::View> originStrike_;
};
