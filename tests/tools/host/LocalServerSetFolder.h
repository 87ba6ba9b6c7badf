// The fixture of the tests that start local server sets in process: a
// folder of the temporary folder for their data, free ports, and the
// build settings and the folder gone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/BuildSettings.h"
#include "tools/host/LocalServerSet.h"

namespace hosttest {

class LocalServerSetFolder : public ::testing::Test {
 protected:
  explicit LocalServerSetFolder(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    std::random_device device;
    folder_ = std::filesystem::temp_directory_path() /
              ("tavolen-" + name_ + "-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(folder_);
    host::LocalServerSet::usePorts(host::LocalServerSet::portsFrom(0));
  }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;

 private:
  std::string name_;
};

}  // namespace hosttest
