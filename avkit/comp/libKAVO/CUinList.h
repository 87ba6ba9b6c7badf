// CUinList: the member ids an audio tap is restricted to, as pairs of the
// id's high and low 32 bits, each pair at most once, in the order added.
// Not locked: its tap's lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CUinList {
 public:
  CUinList() = default;
  virtual ~CUinList() = default;

  // Appends the pair unless it is there; answers 0.
  virtual int AddUin(uint32_t highId, uint32_t lowId);
  // Removes the pair (later pairs move up); 0, or -1 when it is absent.
  virtual int RemoveUin(uint32_t highId, uint32_t lowId);
  virtual int AddUin64(uint64_t id);
  // Removes the id; answers 0 whether or not it was there.
  virtual int RemoveUin64(uint64_t id);
  virtual int Clear();

  bool Contains(uint64_t id) const;
  size_t Size() const { return pairs_.size(); }
  bool Empty() const { return pairs_.empty(); }

 private:
  struct Pair {
    uint32_t high;
    uint32_t low;
  };
  std::vector<Pair> pairs_;
};
