// The lower-case initial of the Hanyu Pinyin reading of the CJK unified
// ideographs U+4E00 to U+9FA5 (a generated table, see
// scripts/gen-pinyin-initials), used to file Chinese names under a letter.
#pragma once

inline constexpr char32_t kPinyinFirstIdeograph = 0x4E00;
inline constexpr char32_t kPinyinLastIdeograph = 0x9FA5;

// 'a' to 'z'; '#' outside the range and for the few ideographs that have
// no Mandarin reading.
char pinyinInitial(char32_t codePoint);
