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


// The longest frame header: magic, descriptor, window, dictionary id and
// content size at their largest.
constexpr size_t kMostHeader = 18;

struct ZstdState {
  ZSTD_DStream* stream = nullptr;
  bool in_frame = false;  // bytes of a frame not yet ended have been given
  bool failed = false;    // corrupt: reported once the text before it is out
  bool at_frame_start = true;  // the next bytes begin a frame
  unsigned char header[kMostHeader];
  size_t header_held = 0;      // bytes of that frame's header gathered so far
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

static unsigned little_endian(const unsigned char* bytes, size_t count) {
  unsigned value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// Only frames of the current format and skippable frames are text: the
// library would also take the frames of its old versions, whose decoders
// answer differently depending on how the input is cut up.
static bool frame_magic(unsigned value) {
  return value == ZSTD_MAGICNUMBER ||
         (value & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START;
}

// How long the header that begins with `held` bytes in `h` is: 0 while too
// few are held to tell.
static size_t header_length(const unsigned char* h, size_t held) {
  if (held < 4) return 0;
  if (little_endian(h, 4) != ZSTD_MAGICNUMBER) return 8;  // skippable: magic and size
  if (held < 5) return 0;
  static const size_t dictionary_id[] = {0, 1, 2, 4};
  static const size_t content_size[] = {0, 2, 4, 8};
  unsigned char descriptor = h[4];
  bool single_segment = descriptor & 0x20;
  size_t length = 5 + (single_segment ? 0 : 1) + dictionary_id[descriptor & 3] +
                  content_size[descriptor >> 6];
  if (single_segment && descriptor >> 6 == 0) length += 1;
  return length;
}

// True when the whole header in `h` names a dictionary: hview has none, and
// the library's streaming decoder does not reject such a frame the same way
// however its header arrives (whole it can even take the frame as ended).
static bool needs_dictionary(const unsigned char* h) {
  if (little_endian(h, 4) != ZSTD_MAGICNUMBER) return false;
  static const size_t dictionary_id[] = {0, 1, 2, 4};
  unsigned char descriptor = h[4];
  size_t at = 5 + ((descriptor & 0x20) ? 0 : 1);
  return little_endian(h + at, dictionary_id[descriptor & 3]) != 0;
}

// Gathers the next frame's header from the input and checks it, then gives
// it to the library in one piece, so that what the library makes of it does
// not depend on how the input is cut up; true when the frame may go on.
static bool gather_header(ZstdState* z, const unsigned char** input, size_t* input_size,
                          ZSTD_outBuffer* o) {
  for (;;) {
    size_t want = header_length(z->header, z->header_held);
    if (z->header_held == 4 && !frame_magic(little_endian(z->header, 4))) {
      z->failed = true;
      return false;
    }
    if (want != 0 && z->header_held == want) break;
    if (*input_size == 0) return false;
    z->header[z->header_held++] = **input;
    ++*input;
    --*input_size;
  }
  if (needs_dictionary(z->header)) {
    z->failed = true;
    return false;
  }
  ZSTD_inBuffer held = {z->header, z->header_held, 0};
  size_t ret = zstd()->decompress(z->stream, o, &held);
  if (zstd()->is_error(ret) || held.pos != held.size) {
    z->failed = true;
    return false;
  }
  z->header_held = 0;
  // A skippable frame of no bytes ends with its header.
  z->in_frame = ret != 0;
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
      if (!gather_header(z, input, input_size, &o)) {
        if (z->failed) break;
        continue;
      }
      if (!z->in_frame) continue;  // the next bytes begin a frame again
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
