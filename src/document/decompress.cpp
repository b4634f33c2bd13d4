// The decompression front end: a document's compression by its name and its
// magic, and the decoder of each format that this build holds.
#include "decompress.h"

#include <string.h>

#include "formats.h"

namespace {

struct FormatInfo {
  Compression format;
  const char* extension;
  const char* magic;
  size_t magic_length;
  const FormatDecoder* decoder;  // null when the build leaves the format out
};

#ifdef HVIEW_GZIP
const FormatDecoder* const gzip = &gzip_decoder;
#else
const FormatDecoder* const gzip = nullptr;
#endif
#ifdef HVIEW_XZ
const FormatDecoder* const xz = &xz_decoder;
#else
const FormatDecoder* const xz = nullptr;
#endif
#ifdef HVIEW_BZIP2
const FormatDecoder* const bzip2 = &bzip2_decoder;
#else
const FormatDecoder* const bzip2 = nullptr;
#endif
#ifdef HVIEW_ZSTD
const FormatDecoder* const zstd = &zstd_decoder;
#else
const FormatDecoder* const zstd = nullptr;
#endif

const FormatInfo formats[] = {
    {Compression::gzip, ".gz", "\x1f\x8b", 2, gzip},
    {Compression::xz, ".xz", "\xfd" "7zXZ\0", 6, xz},
    // "BZh" and a block size digit.
    {Compression::bzip2, ".bz2", "BZh", 3, bzip2},
    {Compression::zstd, ".zst", "\x28\xb5\x2f\xfd", 4, zstd},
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

bool compression_built(Compression format) {
  const FormatInfo* f = info(format);
  return f && f->decoder;
}

bool compression_available(Compression format) {
  const FormatInfo* f = info(format);
  return f && f->decoder && f->decoder->available();
}

Decoder* new_decoder(Compression format) {
  const FormatInfo* f = info(format);
  if (!compression_available(format)) return nullptr;
  void* state = f->decoder->open();
  if (!state) return nullptr;
  return new Decoder{f->decoder, state};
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
