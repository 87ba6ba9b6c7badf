// LocalData: the seeded records of the local application server (its
// accounts, with their public profiles and IM identities, and its courses)
// in the server's SQLite store. The local content fills it at start; the
// local handlers read it to answer requests that depend on who asks.
// Statements take bound parameters only. Thread-safe through the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServerStore;

// One account of the local server.
struct LocalAccount {
  std::string uid;         // decimal text, the account's key
  std::string loginToken;  // the token the server issued at sign-in
  std::string imIdentifier;
  std::string imUserSig;   // the IM user signature the server hands out
  uint64_t imTinyId = 0;
  Json::Value profile = Json::Value(Json::objectValue);  // the public record
};

// One course of the local server.
struct LocalCourse {
  std::string recordId;
  std::string teacherUid;
  Json::Value record = Json::Value(Json::objectValue);
};

class LocalData {
 public:
  explicit LocalData(AppServerStore& store) : store_(store) {}

  // Creates the tables (once per store).
  bool ensureSchema(std::string* error);
  // Adds or replaces by key; other rows stay as they are.
  bool putAccount(const LocalAccount& account, std::string* error);
  bool putCourse(const LocalCourse& course, std::string* error);

  std::optional<LocalAccount> account(const std::string& uid) const;
  // Every account, by uid.
  std::vector<LocalAccount> accounts() const;
  // Every course, by record id.
  std::vector<LocalCourse> courses() const;

 private:
  AppServerStore& store_;
};

}  // namespace testnet
