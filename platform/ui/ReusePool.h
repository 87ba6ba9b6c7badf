// ReusePool: the cells a list keeps for reuse, by reuse identifier, and
// the registrations that make new ones (classes or interface files). Used
// by the table and collection views. Main thread.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InterfaceFile.h"

namespace plat::ui {

template <class Cell>
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;

  void registerFactory(Factory factory, const std::string& identifier) {
    if (factory) factories_[identifier] = std::move(factory);
    else factories_.erase(identifier);
  }
  // Cells made from the interface file's last top-level object.
  void registerInterfaceFile(const std::string& fileName, const std::string& identifier) {
    registerFactory(
        [fileName](const std::string& id) {
          auto cell = InterfaceFiles::shared().load<Cell>(fileName);
          if (cell) cell->setReuseIdentifier(id);
          return cell;
        },
        identifier);
  }
  bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) != 0; }

  // A pooled cell (prepared for reuse), else a new one from the
  // registration, else null.
  std::shared_ptr<Cell> dequeue(const std::string& identifier) {
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
      auto cell = pool.back();
      pool.pop_back();
      cell->prepareForReuse();
      return cell;
    }
    auto it = factories_.find(identifier);
    if (it == factories_.end()) return nullptr;
    auto cell = it->second(identifier);
    if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
    return cell;
  }
  // Keeps a cell that left the screen (cells without an identifier are
  // not reused).
  void enqueue(const std::shared_ptr<Cell>& cell) {
    if (!cell || cell->reuseIdentifier().empty()) return;
    auto& pool = pool_[cell->reuseIdentifier()];
    if (std::find(pool.begin(), pool.end(), cell) == pool.end()) pool.push_back(cell);
  }
  size_t count(const std::string& identifier) const {
    auto it = pool_.find(identifier);
    return it == pool_.end() ? 0 : it->second.size();
  }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> pool_;
};

}  // namespace plat::ui
