// InterfaceFiles: the application's interface files, by file name. Each
// file is a factory registered in code that builds its view tree, hands the
// views it names to the owner's outlets, and answers its top-level objects
// in order; callers take the last one, as the application loads its files
// ("BaseCell", "ShowProgressView", ...). Top-level objects that want it
// hear awakeFromNib() once their outlets are bound. Process-wide:
// shared(); main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class Responder;
class View;

// Objects built from a file that finish their set-up after loading.
class InterfaceFileObject {
 public:
  virtual ~InterfaceFileObject() = default;
  virtual void awakeFromNib() {}
};

// The owner named by a load: told of each outlet the file binds.
class InterfaceFileOwner {
 public:
  virtual ~InterfaceFileOwner() = default;
  virtual void bindOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    (void)name;
    (void)view;
  }
};

// What a factory works with: the owner (may be null) and the outlets it
// binds.
class InterfaceFileLoad {
 public:
  explicit InterfaceFileLoad(Responder* owner) : owner_(owner) {}
  Responder* owner() const { return owner_; }
  // Binds `view` to the outlet `name` of the owner (and of the file's own
  // top-level objects that are owners).
  void outlet(const std::string& name, const std::shared_ptr<View>& view) { outlets_.emplace_back(name, view); }
  const std::vector<std::pair<std::string, std::shared_ptr<View>>>& outlets() const { return outlets_; }

 private:
  Responder* owner_;
  std::vector<std::pair<std::string, std::shared_ptr<View>>> outlets_;
};

class InterfaceFiles {
 public:
  using Factory = std::function<std::vector<std::shared_ptr<View>>(InterfaceFileLoad& load)>;

  static InterfaceFiles& shared();

  // A later registration under the same name replaces the earlier one.
  void registerFile(const std::string& name, Factory factory);
  // Registers the file unless one of that name is there (the
  // application's own layouts, registered by their classes on first use).
  void registerFileOnce(const std::string& name, Factory factory) {
    if (!hasFile(name)) registerFile(name, std::move(factory));
  }
  void unregisterFile(const std::string& name);
  bool hasFile(const std::string& name) const { return files_.count(name) != 0; }

  // All top-level objects, in order; empty for an unknown file.
  std::vector<std::shared_ptr<View>> loadNamed(const std::string& name, Responder* owner = nullptr);
  // The last top-level object, or null when the file yields nothing.
  std::shared_ptr<View> loadLast(const std::string& name, Responder* owner = nullptr);
  template <class T>
  std::shared_ptr<T> load(const std::string& name, Responder* owner = nullptr) {
    return std::dynamic_pointer_cast<T>(loadLast(name, owner));
  }

  void resetForTesting() { files_.clear(); }

 private:
  InterfaceFiles() = default;
  std::map<std::string, Factory> files_;
};

}  // namespace plat::ui
