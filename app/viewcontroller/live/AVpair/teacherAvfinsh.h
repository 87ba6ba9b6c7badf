// teacherAvfinsh: the teacher's card after a one-to-one lesson, laid over
// the whole window on a dim backdrop: the lesson's length and income with
// five empty stars and no evaluation. Its amounts run crosswise to the
// student's page: `payment` is the price before discount, `total_price`
// the amount charged (fen texts); the income is struck when the charge is
// below the price. Touching the backdrop clears the device busy flag and
// removes the card; nothing else does. Held by std::shared_ptr (the window
// keeps it while shown); main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class UserModel;
namespace plat::ui {
class Label;
}  // namespace plat::ui

class teacherAvfinsh : public plat::ui::View {
 public:
  static constexpr double kCardWidth = 270;
  static constexpr double kCardHeight = 180;

  teacherAvfinsh();

  int64_t time = 0;
  std::shared_ptr<UserModel> otherusermode;
  std::string payment;
  std::string unpay;
  std::string total_price;

  // Builds the card and adds it over everything on the root screen's view
  // of the key window.
  void show();
  void removeself();

  const std::shared_ptr<plat::ui::View>& card() const { return card_; }
  const std::shared_ptr<plat::ui::Label>& incomeLabel() const { return income_; }
  const std::shared_ptr<plat::ui::View>& strikeLine() const { return strike_; }
  const std::shared_ptr<plat::ui::Label>& chargedLabel() const { return charged_; }
  const std::shared_ptr<plat::ui::Label>& unpaidLabel() const { return unpaid_; }

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  std::shared_ptr<plat::ui::View> card_;
  std::shared_ptr<plat::ui::Label> income_;
  std::shared_ptr<plat::ui::View> strike_;
  std::shared_ptr<plat::ui::Label> charged_;
  std::shared_ptr<plat::ui::Label> unpaid_;
};
