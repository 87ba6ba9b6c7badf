// The login engine's byte helpers: big-endian readers over a cursor, the
// MD5 digest, the kit's TEA (the one cipher of imcore), secure random text
// and hexadecimal conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Each reader advances the cursor and lowers the remaining length (when
// given) on success; -1 when too little remains (GetDDWord: -2), -1 without
// cursor or output.
int32_t Nalvo64_GetChar(const uint8_t** cursor, int32_t* remaining, uint8_t* out);
int32_t Nalvo64_GetWord(const uint8_t** cursor, int32_t* remaining, uint16_t* out);
int32_t Nalvo64_GetDDWord(const uint8_t** cursor, int32_t* remaining, uint64_t* out);

void Nalvo64_MD5(uint8_t out[16], const void* bytes, size_t length);

// The key an account's password is bound with: MD5 of the password's
// 16-byte digest followed by the account number as 8 big-endian bytes. A
// registration commit files it with the service and a password sign-in
// proves it, so the service needs no digest of its own.
std::string Nalvo64_SaltedPasswordKey(const std::string& passwordMd5, uint64_t number);

// TEA in the kit's chained mode. `outLength` holds the output's capacity on
// entry and the written size on return; 0 on failure, 1 on success.
int32_t Nalvo64_TeaEncrypt(const void* in, size_t length, const uint8_t key[16], uint8_t* out,
                           size_t* outLength);
int32_t Nalvo64_TeaDecrypt(const void* in, size_t length, const uint8_t key[16], uint8_t* out,
                           size_t* outLength);
// The same on byte strings: nothing for a key that is not 16 bytes or,
// deciphering, bytes that do not decipher.
std::optional<std::string> Nalvo64_TeaEncryptBytes(const std::string& plain,
                                                   const std::string& key);
std::optional<std::string> Nalvo64_TeaDecryptBytes(const std::string& cipher,
                                                   const std::string& key);

// n letters and digits from the secure random source; false (and the
// buffer untouched) when that source fails.
bool Nalvo64_RandomString(char* buffer, size_t n);

std::string Nalvo64_BytesToHex(const void* bytes, size_t length);
// Two digits per byte, at most *count bytes; *count becomes the bytes read.
// False on a digit that is not hexadecimal.
bool Nalvo64_HexToBytes(const char* hex, size_t digits, uint8_t* out, size_t* count);
