// SGNUICountryViewController: the country-code picker. Its table lists the
// countries by group; a choice goes to the screen just below it on the
// navigation stack and the picker pops itself.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/ui/SGNUIViewController.h"
#include "platform/ui/TableView.h"

class SGNUICountryViewController : public SGNUIViewController,
                                   public plat::ui::TableViewDataSource,
                                   public plat::ui::TableViewDelegate {
 public:
  // An entry: name, code with its "+", group.
  using Entry = std::vector<std::string>;

  std::shared_ptr<plat::ui::TableView> countryTable() const;
  const std::vector<Entry>& countryList() const { return countryList_; }
  const std::vector<std::string>& countryKeys() const { return countryKeys_; }

  void viewDidLoad() override;
  int numberOfSectionsInTableView(plat::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& table, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& table, const plat::ui::IndexPath& path) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(plat::ui::TableView& table,
                                                              int section) override;
  // The section index shown beside the table.
  std::vector<std::string> sectionIndexTitlesForTableView(plat::ui::TableView& table) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                        const plat::ui::IndexPath& path) override;

 private:
  const Entry* entryAt(const plat::ui::IndexPath& path) const;

  std::vector<Entry> countryList_;
  std::map<std::string, std::vector<Entry>> countryDict_;
  std::vector<std::string> countryKeys_;
  std::vector<std::string> countryIndexTitle_;
  std::vector<std::string> t_;
};
