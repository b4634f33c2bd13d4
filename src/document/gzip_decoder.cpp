// gzip through zlib.
#include <zlib.h>

#include <algorithm>

#include "formats.h"

// zlib's functions, loaded with the first gzip document.
struct Zlib {
  decltype(&inflateInit2_) init;
  decltype(&inflate) run;
  decltype(&inflateReset) reset;
  decltype(&inflateEnd) end;
};

static const Zlib* zlib() {
  static Zlib z;
  static const bool loaded = load_function(&z.init, HVIEW_ZLIB_LIBRARY, "inflateInit2_") &&
                             load_function(&z.run, HVIEW_ZLIB_LIBRARY, "inflate") &&
                             load_function(&z.reset, HVIEW_ZLIB_LIBRARY, "inflateReset") &&
                             load_function(&z.end, HVIEW_ZLIB_LIBRARY, "inflateEnd");
  return loaded ? &z : nullptr;
}

static bool gzip_available() { return zlib() != nullptr; }


struct GzipState {
  z_stream z{};
  bool in_member = false;  // bytes of a member not yet ended have been given
  bool failed = false;     // corrupt: reported once the text before it is out
};

static void* gzip_open() {
  const Zlib* z = zlib();
  if (!z) return nullptr;
  GzipState* s = new GzipState;
  // 16 + 15: a gzip header and trailer, the largest window.
  if (z->init(&s->z, 16 + 15, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
    delete s;
    return nullptr;
  }
  return s;
}

static long gzip_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                        char* out, size_t out_size) {
  GzipState* s = static_cast<GzipState*>(state);
  if (s->failed) return -1;
  z_stream& z = s->z;
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(std::min(out_size, kLibraryChunk));
  uInt room = z.avail_out;
  while (z.avail_out > 0) {
    if (*input_size == 0 && !s->in_member) break;
    // A member that ended may be followed by another, as gzip -c writes
    // them one after another; anything else behind it is an error.
    if (!s->in_member) {
      if (zlib()->reset(&z) != Z_OK) {
        s->failed = true;
        break;
      }
      s->in_member = true;
    }
    size_t chunk = std::min(*input_size, kLibraryChunk);
    z.next_in = const_cast<Bytef*>(*input);
    z.avail_in = static_cast<uInt>(chunk);
    int ret = zlib()->run(&z, Z_NO_FLUSH);
    size_t taken = chunk - z.avail_in;
    *input += taken;
    *input_size -= taken;
    if (ret == Z_STREAM_END) {
      s->in_member = false;
    } else if (ret == Z_BUF_ERROR) {
      // No progress: only possible once the input given is used up.
      s->failed = *input_size > 0;
      break;
    } else if (ret != Z_OK) {
      s->failed = true;
      break;
    }
  }
  long produced = static_cast<long>(room - z.avail_out);
  if (produced == 0 && end && *input_size == 0 && s->in_member) s->failed = true;
  return produced > 0 ? produced : s->failed ? -1 : 0;
}

static void gzip_close(void* state) {
  GzipState* s = static_cast<GzipState*>(state);
  zlib()->end(&s->z);
  delete s;
}

extern const FormatDecoder gzip_decoder = {gzip_available, gzip_open, gzip_decode, gzip_close};
