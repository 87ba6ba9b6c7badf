#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"

#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/utils/BdhLog.h"

namespace openbdh {

namespace {
constexpr const char* kDataTransInfoSource =
    "projects/imcore/third_party/bdh/layerFileTransaction/dataTransInfo";
}  // namespace

DataTransInfo::~DataTransInfo() = default;

void DataTransInfo::clear() {
  transaction = nullptr;
  offset = 0;
  length = 0;
  total_size = 0;
  digest.clear();
  first_block = 0;
  last_block = 0;
  data.clear();
  data.shrink_to_fit();
  valid = false;
}

int32_t DataTransInfo::getData(const uint8_t** out, uint64_t* outLength) {
  const int32_t rc = transaction != nullptr ? transaction->getData(*this) : 0;
  if (rc < 0) {
    data.clear();
    data.shrink_to_fit();
    if (out != nullptr) *out = nullptr;
    if (outLength != nullptr) *outLength = 0;
    BDH_LOGE(kDataTransInfoSource, __func__, "getFileData error, ret:%d\n", rc);
    return rc;
  }
  if (out != nullptr) *out = data.empty() ? nullptr : data.data();
  if (outLength != nullptr) *outLength = data.size();
  return 0;
}

void DataTransInfo::resetBlocks() {
  if (transaction != nullptr) transaction->resetBlocks(first_block, last_block);
}

uint32_t DataTransInfo::getTransId() const {
  return transaction != nullptr ? transaction->getTransId() : 0;
}
uint32_t DataTransInfo::getCommandType() const {
  return transaction != nullptr ? transaction->getCommandType() : 0;
}
uint32_t DataTransInfo::getBusinessId() const {
  return transaction != nullptr ? transaction->getBusinessId() : 0;
}

#define DATA_TRANS_INFO_FORWARD(type, name, none) \
  type DataTransInfo::name() const { return transaction != nullptr ? transaction->name() : none; }

DATA_TRANS_INFO_FORWARD(std::string, getPassThroughCommand, std::string())
DATA_TRANS_INFO_FORWARD(std::string, getDownloadKey, std::string())
DATA_TRANS_INFO_FORWARD(int32_t, getThumbSize, 0)
DATA_TRANS_INFO_FORWARD(int32_t, getVideoSize, 0)
DATA_TRANS_INFO_FORWARD(std::string, getFileName, std::string())
DATA_TRANS_INFO_FORWARD(std::string, getUploadAction, std::string())
DATA_TRANS_INFO_FORWARD(std::string, getUploadOption, std::string())
DATA_TRANS_INFO_FORWARD(int64_t, getNumberA, 0)
DATA_TRANS_INFO_FORWARD(int64_t, getNumberB, 0)
DATA_TRANS_INFO_FORWARD(std::string, getTextA, std::string())
DATA_TRANS_INFO_FORWARD(std::string, getTextB, std::string())
DATA_TRANS_INFO_FORWARD(const std::vector<std::string>*, getTextList, nullptr)
DATA_TRANS_INFO_FORWARD(int32_t, getValueA, 0)
DATA_TRANS_INFO_FORWARD(int32_t, getValueB, 0)
DATA_TRANS_INFO_FORWARD(int32_t, getValueC, 0)
DATA_TRANS_INFO_FORWARD(int32_t, getValueD, 0)
DATA_TRANS_INFO_FORWARD(std::string, getTextC, std::string())

#undef DATA_TRANS_INFO_FORWARD

}  // namespace openbdh
