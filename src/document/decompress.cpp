// The decompression front end: a document's compression by its name and its
// magic, and the decoder of each format that this build holds.
#include "decompress.h"

#include <string.h>

#include "formats.h"
#include "util.h"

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
  for (size_t i = 0; i < n; i++)
    if (ascii_lower(tail[i]) != extension[i]) return false;
  return true;
}

const FormatInfo* named(const char* name) {
  size_t length = strlen(name);
  for (const FormatInfo& f : formats)
    if (ends_with_letters(name, length, f.extension)) return &f;
  return nullptr;
}

// The decoder of each format that this build holds.
const FormatDecoder* decoder_of(Compression format) {
  switch (format) {
#ifdef HVIEW_GZIP
    case Compression::gzip:
      return &gzip_decoder;
#endif
#ifdef HVIEW_XZ
    case Compression::xz:
      return &xz_decoder;
#endif
#ifdef HVIEW_BZIP2
    case Compression::bzip2:
      return &bzip2_decoder;
#endif
#ifdef HVIEW_ZSTD
    case Compression::zstd:
      return &zstd_decoder;
#endif
    default:
      return nullptr;
  }
}

}  // namespace

struct Decoder {
  const FormatDecoder* format;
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

bool compression_built(Compression format) { return decoder_of(format) != nullptr; }

bool compression_available(Compression format) {
  const FormatDecoder* d = decoder_of(format);
  return d && d->available();
}

Decoder* new_decoder(Compression format) {
  if (!compression_available(format)) return nullptr;
  const FormatDecoder* d = decoder_of(format);
  void* state = d->open();
  return state ? new Decoder{d, state} : nullptr;
}

long decode(Decoder* decoder, const unsigned char** input, size_t* input_size, bool end,
            char* out, size_t out_size) {
  return decoder->format->decode(decoder->state, input, input_size, end, out, out_size);
}

void free_decoder(Decoder* decoder) {
  if (!decoder) return;
  decoder->format->close(decoder->state);
  delete decoder;
}
