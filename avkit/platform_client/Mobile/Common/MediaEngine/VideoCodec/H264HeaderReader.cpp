/*
 * Recovers the QP of a slice from its H.264 header, keeping the parameter sets needed to interpret
 * it. Unescape loads one NAL unit into buffer_ and records its type and reference field; the Parse
 * methods then read that buffer, so it must run before each of them. ParseSps and ParsePps file
 * their sets by id, a PPS needs its SPS already stored, and ParseSliceHeader needs both. A parse
 * that returns false leaves the stored sets and lastSliceQp_ as they were.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"

#include <algorithm>
#include <new>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264BitReader.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264SpsSize.h"

namespace h264headerreader_detail {

// Zero bytes kept after the payload.
constexpr size_t kSpareRoom = 8;

// The values equal slice_type modulo 5, so both slice_type 2 and slice_type 7 map to kSliceI.
enum SliceKind { kSliceP = 0, kSliceB = 1, kSliceI = 2, kSliceSP = 3, kSliceSI = 4 };

// ref_pic_list_modification() of one list: false for an operation above
// 3, more entries than active references, or a picture number difference
// beyond the frame-number range.
bool readListModification(H264BitReader& bits, uint32_t activeRefs, uint64_t maxPicNum) {
  if (!bits.ReadFlag()) return true;
  uint32_t entries = 0;
  for (;;) {
    uint32_t idc = 0;
    if (!bits.ReadUe(&idc) || idc > 3) return false;
    if (idc == 3) return true;
    // The cap bounds the loop by the number of active references, however long the coded list
    // claims to be.
    if (++entries > activeRefs) return false;
    uint32_t value = 0;
    if (!bits.ReadUe(&value)) return false;
    // Operations 0 and 1 code the difference minus one. With a maxPicNum of 16, a value of 15
    // means 16 and passes, while 16 is refused.
    if (idc < 2 && static_cast<uint64_t>(value) + 1 > maxPicNum) return false;
    if (bits.overrun()) return false;
  }
}

// The weights and offsets of one list of pred_weight_table().
bool readWeights(H264BitReader& bits, uint32_t count, bool chroma) {
  int32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Weight and offset are both read into the same scratch variable: only the reader's position
    // matters here, not the numbers.
    if (bits.ReadFlag() && (!bits.ReadSe(&value) || !bits.ReadSe(&value))) return false;
    if (chroma && bits.ReadFlag()) {
      // Four codes: a weight and an offset for each of the two chroma planes.
      for (int j = 0; j < 4; ++j) {
        if (!bits.ReadSe(&value)) return false;
      }
    }
  }
  return true;
}

// dec_ref_pic_marking(): false for an operation above 6.
bool readRefPicMarking(H264BitReader& bits, bool idr) {
  if (idr) {
    bits.SkipBits(2);  // no_output_of_prior_pics_flag, long_term_reference_flag
    return true;
  }
  if (!bits.ReadFlag()) return true;  // adaptive_ref_pic_marking_mode_flag
  for (;;) {
    uint32_t operation = 0;
    if (!bits.ReadUe(&operation) || operation > 6) return false;
    if (operation == 0) return true;
    uint32_t value = 0;
    // The operand count depends on the operation: 3 reads one value here and a second one two
    // checks below, 1, 2, 4 and 6 read one, and 5 reads none.
    if ((operation == 1 || operation == 3) && !bits.ReadUe(&value)) return false;
    if (operation == 2 && !bits.ReadUe(&value)) return false;
    if ((operation == 3 || operation == 6) && !bits.ReadUe(&value)) return false;
    if (operation == 4 && !bits.ReadUe(&value)) return false;
    if (bits.overrun()) return false;
  }
}

}  // namespace h264headerreader_detail

H264HeaderReader::H264HeaderReader() : buffer_(h264headerreader_detail::kSpareRoom, 0) {}

H264HeaderReader::~H264HeaderReader() = default;

// Forgets the stream's parameter sets, so slices fail to parse until new ones arrive. The unit
// held in buffer_ is not touched.
void H264HeaderReader::Reset() {
  for (auto& set : sps_) set.reset();
  for (auto& set : pps_) set.reset();
  lastSliceQp_ = 0;
}

// Expects the unit to begin at its NAL header byte, without a start code. The header goes into the
// two fields, and only the bytes after it enter buffer_.
int H264HeaderReader::Unescape(const uint8_t* unit, size_t length) {
  if (!unit || length < 1) return -1;
  const size_t needed = length - 1 + h264headerreader_detail::kSpareRoom;
  if (buffer_.size() < needed) buffer_.resize(needed);
  // For a first byte of 0x67 this gives a reference value of 3 and a unit type of 7.
  nalRefIdc_ = unit[0] >> 5;
  nalUnitType_ = unit[0] & 0x1F;
  size_t out = 0;
  int zeros = 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t byte = unit[i];
    // After two zeros, a 3 is an escape byte and is dropped, so 00 00 03 01 becomes 00 00 01. A 0,
    // 1 or 2 there cannot occur inside a unit and ends the payload.
    if (zeros >= 2 && byte <= 3) {
      if (byte != 3) break;
      // The count restarts after an escape, so 00 00 03 00 00 03 loses both of its 3s.
      zeros = 0;
      continue;
    }
    buffer_[out++] = byte;
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  payloadSize_ = out;
  // The buffer never shrinks, so the tail is cleared to keep bytes of an earlier, longer unit from
  // staying behind the payload.
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(out), buffer_.end(), 0);
  return 0;
}

size_t H264HeaderReader::payloadBits() const {
  size_t size = payloadSize_;
  while (size > 0 && buffer_[size - 1] == 0) --size;
  // An empty or all-zero payload has no stop bit. Returning here also guarantees that the loop
  // below finds a set bit.
  if (size == 0) return 0;
  const uint8_t last = buffer_[size - 1];
  int trailing = 0;
  while (!(last & (1u << trailing))) ++trailing;
  // The stop bit and the zeros after it.
  return size * 8 - static_cast<size_t>(trailing) - 1;
}

// Caps the caller's bit count at the payload, so the spare zero bytes are never taken for coded
// data.
size_t H264HeaderReader::limit(size_t bits) const {
  return bits < payloadSize_ * 8 ? bits : payloadSize_ * 8;
}

bool H264HeaderReader::ParseSps(size_t bitCount) {
  H264BitReader bits(buffer_.data(), limit(bitCount));
  tagH264SpsFields fields;
  if (!ReadH264SpsFields(bits, false, &fields)) return false;
  auto stored = std::unique_ptr<Sps>(new (std::nothrow) Sps());
  if (!stored) return false;
  stored->chromaFormatIdc = fields.chromaFormatIdc;
  stored->separateColourPlane = fields.separateColourPlane;
  stored->log2MaxFrameNum = fields.log2MaxFrameNum;
  stored->picOrderCntType = fields.picOrderCntType;
  stored->log2MaxPicOrderCntLsb = fields.log2MaxPicOrderCntLsb;
  stored->deltaPicOrderAlwaysZero = fields.deltaPicOrderAlwaysZero;
  stored->frameMbsOnly = fields.frameMbsOnly;
  stored->lumaBitDepth = fields.lumaBitDepth;
  // A set with the same id is replaced only now, after the new one has been read completely.
  sps_[fields.id] = std::move(stored);
  return true;
}

bool H264HeaderReader::ParsePps(size_t bitCount) {
  H264BitReader bits(buffer_.data(), limit(bitCount));
  uint32_t id = 0;
  if (!bits.ReadUe(&id) || id >= kMaxPps) return false;
  Pps set;
  // The SPS is looked up here because its bit depth sets the range of the initial QP below.
  if (!bits.ReadUe(&set.seqParameterSetId) || !sps(set.seqParameterSetId)) return false;
  set.entropyCodingMode = bits.ReadFlag();
  set.bottomFieldPicOrderInFramePresent = bits.ReadFlag();
  uint32_t value = 0;
  if (!bits.ReadUe(&value)) return false;  // num_slice_groups_minus1
  if (value >= 1 && !bits.ReadUe(&value)) return false;  // slice_group_map_type
  if (!bits.ReadUe(&value) || value >= 32) return false;
  set.numRefIdxL0DefaultActive = value + 1;
  if (!bits.ReadUe(&value) || value >= 32) return false;
  set.numRefIdxL1DefaultActive = value + 1;
  set.weightedPred = bits.ReadFlag();
  set.weightedBipredIdc = bits.ReadBits(2);
  int32_t qp = 0;
  // pic_init_qp_minus26 lies in -(26 + 6 x (bit depth - 8)) to 25.
  const int32_t lowest = -26 - 6 * static_cast<int32_t>(sps(set.seqParameterSetId)->lumaBitDepth - 8);
  // At 8 bits the range is -26 to 25, giving an initial QP of 0 to 51; at 10 bits it starts at
  // -38, giving -12.
  if (!bits.ReadSe(&qp) || qp < lowest || qp > 25) return false;
  set.picInitQp = 26 + qp;
  // These two reads overwrite qp, so picInitQp has to be taken first.
  if (!bits.ReadSe(&qp) || !bits.ReadSe(&qp)) return false;  // pic_init_qs, chroma offset
  set.deblockingFilterControlPresent = bits.ReadFlag();
  bits.SkipBits(1);  // constrained_intra_pred_flag
  set.redundantPicCntPresent = bits.ReadFlag();

  // The set is built on the stack and copied to the heap only when complete, so a failed read
  // never disturbs the PPS stored under this id.
  auto stored = std::unique_ptr<Pps>(new (std::nothrow) Pps(set));
  if (!stored) return false;
  pps_[id] = std::move(stored);
  return true;
}

bool H264HeaderReader::ParseSliceHeader(size_t bitCount) {
  using namespace h264headerreader_detail;
  H264BitReader bits(buffer_.data(), limit(bitCount));
  uint32_t value = 0;
  // The QP delta sits near the end of the header behind variable-length fields, so each earlier
  // field must be consumed exactly, even when its value is dropped. One wrong condition shifts
  // everything after it.
  if (!bits.ReadUe(&value)) return false;  // first_mb_in_slice
  uint32_t sliceType = 0;
  if (!bits.ReadUe(&sliceType) || sliceType > 9) return false;
  const uint32_t kind = sliceType % 5;
  uint32_t ppsId = 0;
  if (!bits.ReadUe(&ppsId)) return false;
  const Pps* picture = pps(ppsId);
  if (!picture) return false;
  const Sps* sequence = sps(picture->seqParameterSetId);
  if (!sequence) return false;

  if (sequence->separateColourPlane) bits.SkipBits(2);  // colour_plane_id
  bits.SkipBits(sequence->log2MaxFrameNum);              // frame_num
  bool fieldPic = false;
  if (!sequence->frameMbsOnly) {
    fieldPic = bits.ReadFlag();
    if (fieldPic) bits.SkipBits(1);  // bottom_field_flag
  }
  // Unit type 5 is an IDR picture, the only kind that carries this id.
  if (nalUnitType_ == 5 && !bits.ReadUe(&value)) return false;  // idr_pic_id
  int32_t delta = 0;
  if (sequence->picOrderCntType == 0) {
    bits.SkipBits(sequence->log2MaxPicOrderCntLsb);
    if (picture->bottomFieldPicOrderInFramePresent && !fieldPic && !bits.ReadSe(&delta)) {
      return false;
    }
  } else if (sequence->picOrderCntType == 1 && !sequence->deltaPicOrderAlwaysZero) {
    if (!bits.ReadSe(&delta)) return false;
    if (picture->bottomFieldPicOrderInFramePresent && !fieldPic && !bits.ReadSe(&delta)) {
      return false;
    }
  }
  if (picture->redundantPicCntPresent && !bits.ReadUe(&value)) return false;
  if (kind == kSliceB) bits.SkipBits(1);  // direct_spatial_mv_pred_flag

  // The PPS supplies the reference counts unless the slice overrides them; list 1 can be
  // overridden only in a B slice.
  uint32_t activeL0 = picture->numRefIdxL0DefaultActive;
  uint32_t activeL1 = picture->numRefIdxL1DefaultActive;
  const bool predicted = kind == kSliceP || kind == kSliceSP || kind == kSliceB;
  if (predicted) {
    if (bits.ReadFlag()) {  // num_ref_idx_active_override_flag
      if (!bits.ReadUe(&value)) return false;
      activeL0 = value + 1;
      if (kind == kSliceB) {
        if (!bits.ReadUe(&value)) return false;
        activeL1 = value + 1;
      }
    }
    // These limits also bound the loops that read list modifications and weights, since the counts
    // may come straight from the slice.
    if (activeL0 < 1 || activeL0 > 16) return false;
    if (kind == kSliceB && (activeL1 < 1 || activeL1 > 16)) return false;
  }

  // Fields are numbered twice as finely as frames: with log2MaxFrameNum 4 the limit is 16 for a
  // frame and 32 for a field.
  const uint64_t maxPicNum = (uint64_t{1} << sequence->log2MaxFrameNum) * (fieldPic ? 2 : 1);
  if (kind != kSliceI && kind != kSliceSI &&
      !readListModification(bits, activeL0, maxPicNum)) {
    return false;
  }
  if (kind == kSliceB && !readListModification(bits, activeL1, maxPicNum)) return false;

  if ((picture->weightedPred && (kind == kSliceP || kind == kSliceSP)) ||
      (picture->weightedBipredIdc == 1 && kind == kSliceB)) {
    // Monochrome streams and separately coded colour planes carry no chroma weights, and expecting
    // them would misread the bits that follow.
    const bool chroma = !sequence->separateColourPlane && sequence->chromaFormatIdc != 0;
    if (!bits.ReadUe(&value)) return false;  // luma_log2_weight_denom
    if (chroma && !bits.ReadUe(&value)) return false;
    if (!readWeights(bits, activeL0, chroma)) return false;
    if (kind == kSliceB && !readWeights(bits, activeL1, chroma)) return false;
  }
  // Marking commands are present only in units used for reference, so this depends on the header
  // byte saved by Unescape.
  if (nalRefIdc_ != 0 && !readRefPicMarking(bits, nalUnitType_ == 5)) return false;
  if (picture->entropyCodingMode && kind != kSliceI && kind != kSliceSI) {
    if (!bits.ReadUe(&value) || value > 3) return false;  // cabac_init_idc
  }
  int32_t qpDelta = 0;
  if (!bits.ReadSe(&qpDelta)) return false;
  // The sum is taken in 64 bits because qpDelta can be any value ReadSe yields. An initial QP of
  // 30 with a delta of -4 gives 26.
  const int64_t qp = static_cast<int64_t>(picture->picInitQp) + qpDelta;
  // The upper limit follows the bit depth: 6 x 8 + 3 = 51 for 8-bit video and 63 for 10-bit.
  if (qp > 6 * static_cast<int64_t>(sequence->lumaBitDepth) + 3) return false;
  lastSliceQp_ = static_cast<int32_t>(qp);
  return true;
}
