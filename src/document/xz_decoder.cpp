// xz through liblzma.
#include <lzma.h>

#include "formats.h"

// liblzma's functions, loaded with the first xz document.
struct Lzma {
  decltype(&lzma_stream_decoder) stream_decoder;
  decltype(&lzma_code) code;
  decltype(&lzma_end) end;
};

static const Lzma* lzma() {
  static Lzma l;
  static const bool loaded =
      load_function(&l.stream_decoder, HVIEW_LZMA_LIBRARY, "lzma_stream_decoder") &&
      load_function(&l.code, HVIEW_LZMA_LIBRARY, "lzma_code") &&
      load_function(&l.end, HVIEW_LZMA_LIBRARY, "lzma_end");
  return loaded ? &l : nullptr;
}

static bool xz_available() { return lzma() != nullptr; }


struct XzState {
  lzma_stream s = LZMA_STREAM_INIT;
  bool finished = false;
  bool failed = false;  // corrupt: reported once the text before it is out
};

static void* xz_open() {
  const Lzma* l = lzma();
  if (!l) return nullptr;
  XzState* x = new XzState;
  // Concatenated streams decode as one text, as xz -dc does.
  if (l->stream_decoder(&x->s, kDecoderMemory, LZMA_CONCATENATED) != LZMA_OK) {
    delete x;
    return nullptr;
  }
  return x;
}

static long xz_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                      char* out, size_t out_size) {
  XzState* x = static_cast<XzState*>(state);
  if (x->failed) return -1;
  lzma_stream& s = x->s;
  s.next_out = reinterpret_cast<uint8_t*>(out);
  s.avail_out = out_size;
  while (s.avail_out > 0 && !x->finished) {
    s.next_in = *input;
    s.avail_in = *input_size;
    size_t room = s.avail_out;
    lzma_ret ret = lzma()->code(&s, end ? LZMA_FINISH : LZMA_RUN);
    size_t taken = *input_size - s.avail_in;
    *input += taken;
    *input_size -= taken;
    if (ret == LZMA_STREAM_END) {
      x->finished = true;
    } else if (ret != LZMA_OK && ret != LZMA_BUF_ERROR) {
      x->failed = true;  // corrupt, or more memory than allowed
      break;
    } else if (taken == 0 && s.avail_out == room) {
      // No progress: more input is needed, and at the end there is none.
      x->failed = end || *input_size > 0;
      break;
    }
  }
  // liblzma reports the end only once the last call took all the input.
  if (x->finished && *input_size > 0) x->failed = true;
  long produced = static_cast<long>(out_size - s.avail_out);
  return produced > 0 ? produced : x->failed ? -1 : 0;
}

static void xz_close(void* state) {
  XzState* x = static_cast<XzState*>(state);
  lzma()->end(&x->s);
  delete x;
}

extern const FormatDecoder xz_decoder = {xz_available, xz_open, xz_decode, xz_close};
