// zstd through libzstd.
#include <string.h>
#include <zstd.h>

#include "formats.h"

// libzstd's functions, loaded with the first zstd document.
struct Zstd {
  decltype(&ZSTD_createDStream) create;
  decltype(&ZSTD_freeDStream) free;
  decltype(&ZSTD_DCtx_setParameter) set_parameter;
  decltype(&ZSTD_decompressStream) decompress;
  decltype(&ZSTD_isError) is_error;
};

static const Zstd* zstd() {
  static Zstd z;
  static const bool loaded =
      load_function(&z.create, HVIEW_ZSTD_LIBRARY, "ZSTD_createDStream") &&
      load_function(&z.free, HVIEW_ZSTD_LIBRARY, "ZSTD_freeDStream") &&
      load_function(&z.set_parameter, HVIEW_ZSTD_LIBRARY, "ZSTD_DCtx_setParameter") &&
      load_function(&z.decompress, HVIEW_ZSTD_LIBRARY, "ZSTD_decompressStream") &&
      load_function(&z.is_error, HVIEW_ZSTD_LIBRARY, "ZSTD_isError");
  return loaded ? &z : nullptr;
}

static bool zstd_available() { return zstd() != nullptr; }


struct ZstdState {
  ZSTD_DStream* stream = nullptr;
  bool in_frame = false;  // bytes of a frame not yet ended have been given
  bool failed = false;    // corrupt: reported once the text before it is out
  bool at_frame_start = true;  // the next bytes begin a frame
  unsigned char magic[4];
  size_t magic_held = 0;       // bytes of that frame's magic gathered so far
};

static void* zstd_open() {
  const Zstd* lib = zstd();
  if (!lib) return nullptr;
  ZstdState* z = new ZstdState;
  z->stream = lib->create();
  int window_log = 0;
  while ((size_t(1) << (window_log + 1)) <= kDecoderMemory) window_log++;
  if (!z->stream ||
      lib->is_error(lib->set_parameter(z->stream, ZSTD_d_windowLogMax, window_log))) {
    lib->free(z->stream);
    delete z;
    return nullptr;
  }
  return z;
}

// Only frames of the current format and skippable frames are text: the
// library would also take the frames of its old versions, whose decoders
// answer differently depending on how the input is cut up.
static bool frame_magic(const unsigned char* m) {
  unsigned value = m[0] | m[1] << 8 | m[2] << 16 | static_cast<unsigned>(m[3]) << 24;
  return value == ZSTD_MAGICNUMBER ||
         (value & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START;
}

// Gathers the next frame's magic from the input and checks it; true when the
// frame may go on to the library.
static bool gather_magic(ZstdState* z, const unsigned char** input, size_t* input_size,
                  ZSTD_outBuffer* o) {
  while (z->magic_held < 4 && *input_size > 0) {
    z->magic[z->magic_held++] = **input;
    ++*input;
    --*input_size;
  }
  if (z->magic_held < 4) return false;
  if (!frame_magic(z->magic)) {
    z->failed = true;
    return false;
  }
  ZSTD_inBuffer held = {z->magic, 4, 0};
  size_t ret = zstd()->decompress(z->stream, o, &held);
  if (zstd()->is_error(ret) || held.pos != 4) {
    z->failed = true;
    return false;
  }
  z->magic_held = 0;
  return true;
}

static long zstd_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                        char* out, size_t out_size) {
  ZstdState* z = static_cast<ZstdState*>(state);
  if (z->failed) return -1;
  ZSTD_outBuffer o = {out, out_size, 0};
  while (o.pos < o.size) {
    if (*input_size == 0 && !z->in_frame) break;
    // Frames one after another (and skippable frames) decode as one text.
    if (z->at_frame_start) {
      if (*input_size == 0) break;
      z->in_frame = true;
      if (!gather_magic(z, input, input_size, &o)) {
        if (z->failed) break;
        continue;
      }
      z->at_frame_start = false;
    }
    ZSTD_inBuffer i = {*input, *input_size, 0};
    size_t before = o.pos;
    size_t ret = zstd()->decompress(z->stream, &o, &i);
    *input += i.pos;
    *input_size -= i.pos;
    if (zstd()->is_error(ret)) {
      z->failed = true;  // corrupt, or a window larger than allowed
      break;
    }
    z->in_frame = ret != 0;
    z->at_frame_start = ret == 0;
    if (i.pos == 0 && o.pos == before) {
      z->failed = *input_size > 0;
      break;
    }
  }
  if (o.pos == 0 && end && *input_size == 0 && z->in_frame) z->failed = true;
  long produced = static_cast<long>(o.pos);
  return produced > 0 ? produced : z->failed ? -1 : 0;
}

static void zstd_close(void* state) {
  ZstdState* z = static_cast<ZstdState*>(state);
  zstd()->free(z->stream);
  delete z;
}

extern const FormatDecoder zstd_decoder = {zstd_available, zstd_open, zstd_decode, zstd_close};
