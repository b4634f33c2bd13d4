// The decoders on arbitrary bytes: the front end's contract holds for any
// input, and the text does not depend on how input and output are cut up.
// The first byte picks the format and the sizes of the pieces.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "decompress.h"

namespace {

const Compression kFormats[] = {Compression::gzip, Compression::xz, Compression::bzip2,
                                Compression::zstd};

// More text than this is not looked at: a small input may stand for a huge one.
const size_t kMostText = 1 << 20;

// Decodes `data` in pieces of `in_piece` bytes into pieces of `out_piece`;
// returns false when decoding reported corrupt data.
bool decode_all(Compression format, const uint8_t* data, size_t size, size_t in_piece,
                size_t out_piece, std::string* text) {
  Decoder* decoder = new_decoder(format);
  if (!decoder) abort();
  std::string out(out_piece, '\0');
  size_t offset = 0;
  bool ok = true;
  while (text->size() < kMostText) {
    size_t given = size - offset < in_piece ? size - offset : in_piece;
    const unsigned char* input = data + offset;
    size_t left = given;
    bool end = offset + given == size;
    long n = decode(decoder, &input, &left, end, &out[0], out.size());
    if (input != data + offset + (given - left)) abort();  // pointer and count agree
    offset += given - left;
    if (n < 0) {
      ok = false;
      break;
    }
    if (static_cast<size_t>(n) > out.size()) abort();
    if (n == 0 && left != 0) abort();  // 0 only once all input is taken
    text->append(out, 0, static_cast<size_t>(n));
    if (n == 0 && end) break;
  }
  free_decoder(decoder);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Compression format = kFormats[data[0] % 4];
  if (!compression_available(format)) return 0;
  size_t in_piece = 1 + (data[0] >> 2) % 7;
  size_t out_piece = 1 + (data[0] >> 5) * 3;
  data++;
  size--;
  std::string whole, pieces;
  bool whole_ok = decode_all(format, data, size, size ? size : 1, 1 << 16, &whole);
  bool pieces_ok = decode_all(format, data, size, in_piece, out_piece, &pieces);
  size_t common = whole.size() < pieces.size() ? whole.size() : pieces.size();
  if (whole.compare(0, common, pieces, 0, common) != 0) abort();
  if (whole.size() < kMostText && pieces.size() < kMostText &&
      (whole_ok != pieces_ok || (whole_ok && whole != pieces)))
    abort();
  return 0;
}
