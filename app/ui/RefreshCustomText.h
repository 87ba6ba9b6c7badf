// The application's texts on the refresh kit's normal header, back footer
// and auto footer: grey spinners, state titles from the table "demvo", and
// the header's last-update text worded from the table "varsk". Lists make
// them with plat::ui::RefreshComponent::create<T>(action). Main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/RefreshComponent.h"

class CustomTextNormalHeader : public plat::ui::RefreshNormalHeader {
 public:
  void prepare() override;
  void setLastUpdatedTimeKey(const std::string& key) override;
};

class CustomTextBackFooter : public plat::ui::RefreshBackFooter {
 public:
  void prepare() override;
};

class CustomTextAutoFooter : public plat::ui::RefreshAutoFooter {
 public:
  void prepare() override;
};

namespace refreshtext {
// "Latest Update: <text>" for a stored refresh time, as the header shows it
// at `now`; "Latest Update: No data" without one.
std::string lastUpdatedText(std::optional<plat::WallTime> stored, plat::WallTime now);
}  // namespace refreshtext
