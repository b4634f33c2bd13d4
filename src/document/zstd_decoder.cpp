// zstd through libzstd.
#include <zstd.h>

#include "formats.h"

namespace {

struct ZstdState {
  ZSTD_DStream* stream = nullptr;
  bool in_frame = false;  // bytes of a frame not yet ended have been given
  bool failed = false;    // corrupt: reported once the text before it is out
};

void* zstd_open() {
  ZstdState* z = new ZstdState;
  z->stream = ZSTD_createDStream();
  int window_log = 0;
  while ((size_t(1) << (window_log + 1)) <= kDecoderMemory) window_log++;
  if (!z->stream ||
      ZSTD_isError(ZSTD_DCtx_setParameter(z->stream, ZSTD_d_windowLogMax, window_log))) {
    ZSTD_freeDStream(z->stream);
    delete z;
    return nullptr;
  }
  return z;
}

long zstd_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                 char* out, size_t out_size) {
  ZstdState* z = static_cast<ZstdState*>(state);
  if (z->failed) return -1;
  ZSTD_outBuffer o = {out, out_size, 0};
  while (o.pos < o.size) {
    if (*input_size == 0 && !z->in_frame) break;
    // Frames one after another (and skippable frames) decode as one text.
    ZSTD_inBuffer i = {*input, *input_size, 0};
    size_t before = o.pos;
    size_t ret = ZSTD_decompressStream(z->stream, &o, &i);
    *input += i.pos;
    *input_size -= i.pos;
    if (ZSTD_isError(ret)) {
      z->failed = true;  // corrupt, or a window larger than allowed
      break;
    }
    z->in_frame = ret != 0;
    if (i.pos == 0 && o.pos == before) {
      z->failed = *input_size > 0;
      break;
    }
  }
  if (o.pos == 0 && end && *input_size == 0 && z->in_frame) z->failed = true;
  long produced = static_cast<long>(o.pos);
  return produced > 0 ? produced : z->failed ? -1 : 0;
}

void zstd_close(void* state) {
  ZstdState* z = static_cast<ZstdState*>(state);
  ZSTD_freeDStream(z->stream);
  delete z;
}

}  // namespace

const FormatDecoder zstd_decoder = {zstd_open, zstd_decode, zstd_close};
