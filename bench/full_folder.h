// The player and postcode pairs at full size (30000 players, 10000
// localities), written straight with the record codecs: the folder of the
// data and start-up benchmarks.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/bytes.h"
#include "data/file_header.h"
#include "data/player_file.h"
#include "data/postcode_file.h"

namespace kv {

using Raw = std::vector<uint8_t>;

inline void put_file(const std::string& path, const Raw& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Zero padding to five digits makes text order match number order ("N00009" sorts before
// "N00010"), so the index can list records 1..n without a sort.
inline std::string player_name(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "N%05d", k);
  return name;
}

// Writes a pair of files holding n records in key order, numbered 1..n.
template <typename Encode>
inline void write_pair(const std::string& dir, const char* dta_name, const char* ndx_name,
                       FileHeader hd, FileHeader hn, int n, int record_size, Encode encode) {
  Raw dta(16 + static_cast<size_t>(n) * static_cast<size_t>(record_size), 0);
  // The index gets room for n + 1 entries; the loop fills the first n and the last stays zero.
  Raw ndx(16 + static_cast<size_t>(n + 1) * static_cast<size_t>(hn.record_size), 0);
  // The header counts are 16-bit signed, so n may be at most 32767. Slots and live records are
  // equal because every slot is filled.
  hd.slots = hn.slots = hd.live = hn.live = static_cast<int16_t>(n);
  encode_header(hd, dta);
  encode_header(hn, ndx);
  for (int k = 1; k <= n; ++k) {
    // The encoder writes through the span straight into record k's place in dta, and returns the
    // value that a four-byte index entry carries beside the record number.
    const int16_t extra =
        encode(k, Bytes(dta).subspan(static_cast<size_t>(slot_offset(k, record_size)),
                                     static_cast<size_t>(record_size)));
    // With four-byte entries, k = 3 gives offset 16 + 2 * 4 = 24: the number goes at 24 and the
    // extra value at 26. Two-byte entries hold the number alone.
    const size_t off = 16 + static_cast<size_t>(k - 1) * static_cast<size_t>(hn.record_size);
    put_u16le(ndx, off, static_cast<uint16_t>(k));
    if (hn.record_size == 4) put_i16le(ndx, off + 2, extra);
  }
  put_file(dir + "/" + dta_name, dta);
  put_file(dir + "/" + ndx_name, ndx);
}

// Writes both pairs into dir, replacing what is there.
inline void write_full_pairs(const std::string& dir) {
  write_pair(dir, "PLAYER.DTA", "PLAYER.NDX", make_header(kMagicData, "PD", kPlayerRecordSize),
             make_header(kMagicIndex, "PN", 2), kPlayerCapacity, kPlayerRecordSize,
             [](int k, Bytes out) {
               PlayerRecord p;
               p.rec_no = static_cast<int16_t>(k);
               set_text(p.sname, player_name(k));
               set_text(p.gname, "Given");
               set_text(p.sex, "M");
               encode_player(p, out);
               // The player index has two-byte entries, so write_pair drops this value.
               return int16_t{0};
             });
  write_pair(dir, "POSTCODE.DTA", "POSTCODE.NDX",
             make_header(kMagicIndex, "CD", kPostcodeRecordSize), make_header(kMagicIndex, "CN", 4),
             kPostcodeCapacity, kPostcodeRecordSize, [](int k, Bytes out) {
               PostcodeRecord r;
               r.number = static_cast<int16_t>(k);
               // Postcodes run from 800 to 9799 and then repeat: records 1 and 9001 both get 801,
               // while their locality names still differ.
               r.postcode = static_cast<int16_t>(800 + k % 9000);
               char name[16];
               std::snprintf(name, sizeof name, "PLACE%05d", k);
               set_text(r.locality, name);
               set_text(r.state, "NSW");
               encode_postcode(r, out);
               return r.postcode;
             });
}

}  // namespace kv
