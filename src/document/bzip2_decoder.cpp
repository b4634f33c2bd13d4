// bzip2 through libbz2.
#include <bzlib.h>

#include <algorithm>

#include "formats.h"

// libbz2's functions, loaded with the first bzip2 document.
struct Bz2 {
  decltype(&BZ2_bzDecompressInit) init;
  decltype(&BZ2_bzDecompress) decompress;
  decltype(&BZ2_bzDecompressEnd) end;
};

static const Bz2* bz2() {
  static Bz2 b;
  static const bool loaded =
      load_function(&b.init, HVIEW_BZ2_LIBRARY, "BZ2_bzDecompressInit") &&
      load_function(&b.decompress, HVIEW_BZ2_LIBRARY, "BZ2_bzDecompress") &&
      load_function(&b.end, HVIEW_BZ2_LIBRARY, "BZ2_bzDecompressEnd");
  return loaded ? &b : nullptr;
}

static bool bzip2_available() { return bz2() != nullptr; }


struct Bzip2State {
  bz_stream s{};
  bool open = false;       // a decompression is set up in `s`
  bool in_stream = false;  // bytes of a stream not yet ended have been given
  bool failed = false;     // corrupt: reported once the text before it is out
};

static bool start(Bzip2State* b) {
  b->s = bz_stream{};
  // Not the small mode: its 2.5 MiB saving costs twice the time.
  b->open = bz2()->init(&b->s, 0, 0) == BZ_OK;
  return b->open;
}

static void* bzip2_open() {
  if (!bz2()) return nullptr;
  Bzip2State* b = new Bzip2State;
  if (!start(b)) {
    delete b;
    return nullptr;
  }
  return b;
}

static long bzip2_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                         char* out, size_t out_size) {
  Bzip2State* b = static_cast<Bzip2State*>(state);
  if (b->failed) return -1;
  bz_stream& s = b->s;
  const unsigned room = static_cast<unsigned>(std::min(out_size, kLibraryChunk));
  unsigned left = room;
  while (left > 0) {
    if (*input_size == 0 && !b->in_stream) break;
    // Streams written one after another (bzip2 -c a b) decode as one text.
    if (!b->open && !start(b)) {
      b->failed = true;
      break;
    }
    b->in_stream = true;
    size_t chunk = std::min(*input_size, kLibraryChunk);
    s.next_in = const_cast<char*>(reinterpret_cast<const char*>(*input));
    s.avail_in = static_cast<unsigned>(chunk);
    s.next_out = out + (room - left);
    s.avail_out = left;
    int ret = bz2()->decompress(&s);
    size_t taken = chunk - s.avail_in;
    *input += taken;
    *input_size -= taken;
    bool progress = taken > 0 || s.avail_out < left;
    left = s.avail_out;
    if (ret == BZ_STREAM_END) {
      bz2()->end(&s);
      b->open = false;
      b->in_stream = false;
    } else if (ret != BZ_OK) {
      b->failed = true;
      break;
    } else if (!progress) {
      b->failed = *input_size > 0;
      break;
    }
  }
  long produced = static_cast<long>(room - left);
  if (produced == 0 && end && *input_size == 0 && b->in_stream) b->failed = true;
  return produced > 0 ? produced : b->failed ? -1 : 0;
}

static void bzip2_close(void* state) {
  Bzip2State* b = static_cast<Bzip2State*>(state);
  if (b->open) bz2()->end(&b->s);
  delete b;
}

extern const FormatDecoder bzip2_decoder = {bzip2_available, bzip2_open, bzip2_decode, bzip2_close};
