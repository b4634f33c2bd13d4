// The decompression front end: a document's compression by its name and its
// magic, and the decoder of each format that this build holds.
#include "decompress.h"

#include <string.h>

#include "formats.h"

namespace {

// Fixed arrays rather than pointers, so that the table needs no relocation
// when the program starts.
struct FormatInfo {
  Compression format;
  char extension[5];
  unsigned char magic[kMagicLength];
  size_t magic_length;
};

const FormatInfo formats[] = {
    {Compression::gzip, ".gz", {0x1f, 0x8b}, 2},
    {Compression::xz, ".xz", {0xfd, '7', 'z', 'X', 'Z', 0}, 6},
    // "BZh" and a block size digit, checked apart.
    {Compression::bzip2, ".bz2", {'B', 'Z', 'h'}, 3},
    {Compression::zstd, ".zst", {0x28, 0xb5, 0x2f, 0xfd}, 4},
};

const FormatInfo* info(Compression format) {
  for (const FormatInfo& f : formats)
    if (f.format == format) return &f;
  return nullptr;
}

bool ends_with_letters(const char* name, size_t length, const char* extension) {
  size_t n = strlen(extension);
  if (length < n) return false;
  const char* tail = name + length - n;
  for (size_t i = 0; i < n; i++) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != extension[i]) return false;
  }
  return true;
}

const FormatInfo* named(const char* name) {
  size_t length = strlen(name);
  for (const FormatInfo& f : formats)
    if (ends_with_letters(name, length, f.extension)) return &f;
  return nullptr;
}

}  // namespace

struct Decoder {
  Compression format;
  void* state;
};

Compression compression_named(const char* name) {
  const FormatInfo* f = named(name);
  return f ? f->format : Compression::none;
}

size_t compression_extension_length(const char* name) {
  const FormatInfo* f = named(name);
  return f ? strlen(f->extension) : 0;
}

bool compression_magic(Compression format, const unsigned char* head, size_t length) {
  const FormatInfo* f = info(format);
  if (!f || length < f->magic_length || memcmp(head, f->magic, f->magic_length) != 0)
    return false;
  // bzip2's magic goes on with the block size, "1" to "9".
  return format != Compression::bzip2 || (length > 3 && head[3] >= '1' && head[3] <= '9');
}

bool compression_built(Compression format) {
  switch (format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      return true;
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      return true;
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      return true;
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      return true;
#endif
    default:
      return false;
  }
}

bool compression_available(Compression format) {
  switch (format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      return gzip_available();
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      return xz_available();
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      return bzip2_available();
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      return zstd_available();
#endif
    default:
      return false;
  }
}

Decoder* new_decoder(Compression format) {
  if (!compression_available(format)) return nullptr;
  void* state = nullptr;
  switch (format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      state = gzip_open();
      break;
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      state = xz_open();
      break;
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      state = bzip2_open();
      break;
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      state = zstd_open();
      break;
#endif
    default:
      break;
  }
  if (!state) return nullptr;
  return new Decoder{format, state};
}

long decode(Decoder* decoder, const unsigned char** input, size_t* input_size, bool end,
            char* out, size_t out_size) {
  switch (decoder->format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      return gzip_decode(decoder->state, input, input_size, end, out, out_size);
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      return xz_decode(decoder->state, input, input_size, end, out, out_size);
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      return bzip2_decode(decoder->state, input, input_size, end, out, out_size);
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      return zstd_decode(decoder->state, input, input_size, end, out, out_size);
#endif
    default:
      return -1;
  }
}

void free_decoder(Decoder* decoder) {
  if (!decoder) return;
  switch (decoder->format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      gzip_close(decoder->state);
      break;
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      xz_close(decoder->state);
      break;
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      bzip2_close(decoder->state);
      break;
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      zstd_close(decoder->state);
      break;
#endif
    default:
      break;
  }
  delete decoder;
}
