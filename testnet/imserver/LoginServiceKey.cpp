/*
 * Checks secp192k1 key pairs and derives from a client's compressed public key the share key both
 * sides hold. fromSettings reads the pair as bytes and hands it to fromKeys, which returns a key
 * object only when the private number times the curve's generator gives the public point. shareKey
 * expands the client's point with decompress, multiplies it by the private key and hashes the x of
 * the result. Group, Mpi and Point tie each mbedtls init to its free, so the many early returns
 * release what they took.
 */
#include "testnet/imserver/LoginServiceKey.h"

#include <mbedtls/ecdh.h>
#include <mbedtls/ecp.h>

#include <vector>

#include "platform/BuildSettings.h"
#include "platform/Crypto.h"

namespace testnet {

namespace {

constexpr size_t kCoordinateSize = 24;
constexpr uint8_t kUncompressed = 0x04;
constexpr uint8_t kCompressedEven = 0x02;
constexpr uint8_t kCompressedOdd = 0x03;

// The curve's group, freed on scope exit.
struct Group {
  // ok starts false from its member initialiser and turns true only when the curve's parameters
  // loaded. Code that makes a Group has to test ok before it passes grp on.
  Group() {
    mbedtls_ecp_group_init(&grp);
    ok = mbedtls_ecp_group_load(&grp, MBEDTLS_ECP_DP_SECP192K1) == 0;
  }
  ~Group() { mbedtls_ecp_group_free(&grp); }
  mbedtls_ecp_group grp;
  bool ok = false;
};

// Holds one mbedtls number. The struct frees what v points to, and a plain copy would share that
// pointer and free it twice, so pass it by reference.
struct Mpi {
  Mpi() { mbedtls_mpi_init(&v); }
  ~Mpi() { mbedtls_mpi_free(&v); }
  mbedtls_mpi v;
};

struct Point {
  Point() { mbedtls_ecp_point_init(&v); }
  ~Point() { mbedtls_ecp_point_free(&v); }
  mbedtls_ecp_point v;
};

// mbedtls takes 0 as success, so the bool is turned into 0 or -1. The context argument is ignored;
// the callers pass nullptr for it.
int secureRandom(void*, unsigned char* out, size_t length) {
  return plat::Crypto::randomBytes(out, length) ? 0 : -1;
}

std::optional<std::string> settingsHex(const std::string& path, size_t size) {
  const auto bytes = plat::BuildSettings::shared().hexBytes(path, size);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Reading the bytes only fills in the coordinates; check_pubkey is what tests that they satisfy
// the curve equation. Both must hold before the point is multiplied.
bool readPoint(const Group& g, const std::string& uncompressed, Point& point) {
  return mbedtls_ecp_point_read_binary(&g.grp, &point.v,
                                       reinterpret_cast<const unsigned char*>(uncompressed.data()),
                                       uncompressed.size()) == 0 &&
         mbedtls_ecp_check_pubkey(&g.grp, &point.v) == 0;
}

}  // namespace

std::optional<LoginServiceKey> LoginServiceKey::fromSettings(const std::string& serverSet) {
  const std::string set = "imServerSets." + serverSet + ".";
  const auto privateKey = settingsHex(set + "loginServicePrivateKey", kPrivateKeySize);
  const auto publicKey = settingsHex(set + "loginServicePublicKey", kPublicKeySize);
  if (!privateKey || !publicKey) return std::nullopt;
  return fromKeys(*privateKey, *publicKey);
}

std::optional<LoginServiceKey> LoginServiceKey::fromKeys(const std::string& privateKey,
                                                         const std::string& publicKey) {
  if (privateKey.size() != kPrivateKeySize || publicKey.size() != kPublicKeySize) {
    return std::nullopt;
  }
  Group g;
  Mpi d;
  Point q, expected;
  // The order matters: each call uses what the ones before it filled in, and g.ok comes first so
  // that no call sees a group that did not load.
  if (!g.ok ||
      mbedtls_mpi_read_binary(&d.v, reinterpret_cast<const unsigned char*>(privateKey.data()),
                              privateKey.size()) != 0 ||
      mbedtls_ecp_check_privkey(&g.grp, &d.v) != 0 || !readPoint(g, publicKey, q) ||
      mbedtls_ecp_mul(&g.grp, &expected.v, &d.v, &g.grp.G, secureRandom, nullptr) != 0 ||
      mbedtls_ecp_point_cmp(&expected.v, &q.v) != 0) {
    return std::nullopt;
  }
  LoginServiceKey key;
  key.privateKey_ = privateKey;
  key.publicKey_ = publicKey;
  return key;
}

std::optional<std::string> LoginServiceKey::decompress(const std::string& compressed) {
  if (compressed.size() != kCompressedKeySize) return std::nullopt;
  const uint8_t prefix = static_cast<uint8_t>(compressed[0]);
  if (prefix != kCompressedEven && prefix != kCompressedOdd) return std::nullopt;
  Group g;
  Mpi x, rhs, e, y;
  if (!g.ok) return std::nullopt;
  const auto* xBytes = reinterpret_cast<const unsigned char*>(compressed.data() + 1);
  // y^2 = x^3 + a x + b, and since p = 3 (mod 4) one root is
  // (y^2)^((p + 1) / 4); the prefix's low bit picks the root's parity.
  int r = mbedtls_mpi_read_binary(&x.v, xBytes, kCoordinateSize);
  // 24 bytes can hold numbers from p upwards, which would name the same point as x - p. Refusing
  // them leaves one accepted x for each coordinate.
  if (r == 0 && mbedtls_mpi_cmp_mpi(&x.v, &g.grp.P) >= 0) r = -1;
  // From here r carries the first error through to the end, and each step is skipped once it is
  // set. The steps compute (x * x + a) * x + b, which needs one multiplication fewer than x^3 + a
  // x + b.
  if (r == 0) r = mbedtls_mpi_mul_mpi(&rhs.v, &x.v, &x.v);
  // a is 0 on secp192k1, so the result is x^3 + b whether or not this step runs.
  if (r == 0 && g.grp.A.p) r = mbedtls_mpi_add_mpi(&rhs.v, &rhs.v, &g.grp.A);
  if (r == 0) r = mbedtls_mpi_mul_mpi(&rhs.v, &rhs.v, &x.v);
  if (r == 0) r = mbedtls_mpi_add_mpi(&rhs.v, &rhs.v, &g.grp.B);
  if (r == 0) r = mbedtls_mpi_mod_mpi(&rhs.v, &rhs.v, &g.grp.P);
  // Adding 1 and shifting right by 2 divides exactly because p + 1 is a multiple of 4. With p = 7
  // the exponent is 2: for y^2 = 2 the root is 2^2 = 4, and 4 * 4 = 16 = 2 (mod 7).
  if (r == 0) r = mbedtls_mpi_add_int(&e.v, &g.grp.P, 1);
  if (r == 0) r = mbedtls_mpi_shift_r(&e.v, 2);
  if (r == 0) r = mbedtls_mpi_exp_mod(&y.v, &rhs.v, &e.v, &g.grp.P, nullptr);
  // p is odd, so y and p - y differ in parity: with p = 7 the roots 4 and 3 do. Zero is left
  // alone, since p - 0 would be p itself, which is no reduced coordinate.
  if (r == 0 && mbedtls_mpi_cmp_int(&y.v, 0) != 0 &&
      static_cast<uint8_t>(mbedtls_mpi_get_bit(&y.v, 0)) != (prefix & 1)) {
    r = mbedtls_mpi_sub_mpi(&y.v, &g.grp.P, &y.v);
  }
  std::string out(kPublicKeySize, '\0');
  out[0] = static_cast<char>(kUncompressed);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // write_binary pads on the left with zeros to the full 24 bytes, so a small coordinate still
  // sits at its fixed offset.
  if (r == 0) r = mbedtls_mpi_write_binary(&x.v, o + 1, kCoordinateSize);
  if (r == 0) r = mbedtls_mpi_write_binary(&y.v, o + 1 + kCoordinateSize, kCoordinateSize);
  // A root exists only when x names a point: the check refuses the rest.
  Point check;
  if (r != 0 || !readPoint(g, out, check)) return std::nullopt;
  return out;
}

std::optional<std::string> LoginServiceKey::shareKey(const std::string& clientCompressedKey) const {
  const std::optional<std::string> client = decompress(clientCompressedKey);
  if (!client) return std::nullopt;
  Group g;
  Mpi d, z;
  Point q;
  if (!g.ok || !readPoint(g, *client, q) ||
      mbedtls_mpi_read_binary(&d.v, reinterpret_cast<const unsigned char*>(privateKey_.data()),
                              privateKey_.size()) != 0 ||
      mbedtls_ecdh_compute_shared(&g.grp, &z.v, &q.v, &d.v, secureRandom, nullptr) != 0) {
    return std::nullopt;
  }
  unsigned char shared[kCoordinateSize];
  // The shared x is hashed at its full 24 bytes, leading zeros included. Dropping them would give
  // another digest than a client that hashes the fixed width.
  if (mbedtls_mpi_write_binary(&z.v, shared, sizeof(shared)) != 0) return std::nullopt;
  const auto digest = plat::Crypto::md5(plat::ByteView(shared, sizeof(shared)));
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

}  // namespace testnet
