#!/usr/bin/env python3
"""Independent reference of the kit's 16-round chained TEA, used to work out
the known-answer vectors in SsoListCipherTest.cpp. Run it to print them.

The block function is written for any number of rounds and checked against
the published 32-round TEA vector before the 16-round vectors are made.
"""

DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def encipher(block, key, rounds):
    y = int.from_bytes(block[0:4], "big")
    z = int.from_bytes(block[4:8], "big")
    k = [int.from_bytes(key[i:i + 4], "big") for i in range(0, 16, 4)]
    s = 0
    for _ in range(rounds):
        s = (s + DELTA) & MASK
        y = (y + ((((z << 4) & MASK) + k[0]) ^ (z + s) ^ ((z >> 5) + k[1]))) & MASK
        z = (z + ((((y << 4) & MASK) + k[2]) ^ (y + s) ^ ((y >> 5) + k[3]))) & MASK
    return y.to_bytes(4, "big") + z.to_bytes(4, "big")


def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & MASK
        yield state


def encrypt(plain, key, random_words):
    pad = (8 - (len(plain) + 10) % 8) % 8
    stream = bytes([(next(random_words) & 0xF8) | pad])
    stream += bytes(next(random_words) & 0xFF for _ in range(pad + 2))
    stream += plain + bytes(7)
    out = b""
    prev_x = bytes(8)
    prev_c = bytes(8)
    for i in range(0, len(stream), 8):
        x = bytes(a ^ b for a, b in zip(stream[i:i + 8], prev_c))
        c = bytes(a ^ b for a, b in zip(encipher(x, key, 16), prev_x))
        out += c
        prev_x, prev_c = x, c
    return out


def main():
    # Published TEA vector: zero key, zero block, 32 rounds.
    assert encipher(bytes(8), bytes(16), 32).hex() == "41ea3a0a94baa940"
    key = bytes(range(16))
    cases = [
        (b"", 1),
        (b"abcdef", 2),
        (b"abcdefg", 3),
        (bytes(range(0x20, 0x20 + 17)), 4),
        # The transport's server-list request of CConfigModuleTest: carrier
        # "46000", WiFi, application id 1400012345, device "device-141".
        (bytes.fromhex("0814" "120130" "1a053436303030" "2001" "28b9fcc99b05"
                       "320a6465766963652d313431"), 141),
    ]
    print("block16(zero key, zero block):", encipher(bytes(8), bytes(16), 16).hex())
    for plain, seed in cases:
        print(plain.hex() or "(empty)", seed, encrypt(plain, key, lcg(seed)).hex())


if __name__ == "__main__":
    main()
