// DataTransInfo: one cut segment of a transaction's file, carried from the
// transaction to its request and to the frame codec. The request that
// carries it owns it; the transaction it names is not owned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace openbdh {

class Transaction;

class DataTransInfo {
 public:
  DataTransInfo() = default;
  ~DataTransInfo();
  DataTransInfo(const DataTransInfo&) = delete;
  DataTransInfo& operator=(const DataTransInfo&) = delete;

  void clear();
  // Has the transaction read the segment's bytes; on success `data` and
  // `length` show them (owned here) and 0 is returned, otherwise they are
  // null and 0, the bytes are dropped and the error is returned.
  int32_t getData(const uint8_t** data, uint64_t* length);
  // The segment's blocks count as unconfirmed again.
  void resetBlocks();

  // The transaction's values, or 0 / empty without a transaction.
  uint32_t getTransId() const;
  uint32_t getCommandType() const;
  uint32_t getBusinessId() const;
  std::string getPassThroughCommand() const;
  std::string getDownloadKey() const;
  int32_t getThumbSize() const;
  int32_t getVideoSize() const;
  std::string getFileName() const;
  std::string getUploadAction() const;
  std::string getUploadOption() const;
  int64_t getNumberA() const;
  int64_t getNumberB() const;
  std::string getTextA() const;
  std::string getTextB() const;
  const std::vector<std::string>* getTextList() const;
  int32_t getValueA() const;
  int32_t getValueB() const;
  int32_t getValueC() const;
  int32_t getValueD() const;
  std::string getTextC() const;

  Transaction* transaction = nullptr;
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t total_size = 0;
  std::string digest;
  uint32_t first_block = 0;
  uint32_t last_block = 0;
  std::vector<uint8_t> data;
  bool valid = false;
};

}  // namespace openbdh
