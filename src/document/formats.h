// The per-format decoders behind the decompression front end.
#ifndef HVIEW_DOCUMENT_FORMATS_H
#define HVIEW_DOCUMENT_FORMATS_H

#include <cstddef>

#include "platform.h"

// Each format's decoder: `available` loads the library and tells whether it
// is there, `open` starts a decoding (null when the library cannot), `decode`
// keeps the contract of the front end's decode(), and `close` ends it.
bool gzip_available();
void* gzip_open();
long gzip_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                  char* out, size_t out_size);
void gzip_close(void* state);

bool xz_available();
void* xz_open();
long xz_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
               char* out, size_t out_size);
void xz_close(void* state);

bool bzip2_available();
void* bzip2_open();
long bzip2_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                  char* out, size_t out_size);
void bzip2_close(void* state);

bool zstd_available();
void* zstd_open();
long zstd_decode(void* state, const unsigned char** input, size_t* input_size, bool end,
                  char* out, size_t out_size);
void zstd_close(void* state);

/// The most memory a decoder may take for its window or dictionary. Every
/// common setting fits (xz -9 takes 65 MiB); a stream that asks for more is
/// treated as corrupt rather than allowed to take what it wants.
constexpr size_t kDecoderMemory = size_t(128) << 20;

/// The largest piece handed to a library in one call: their counts are
/// 32-bit on some systems.
constexpr size_t kLibraryChunk = size_t(1) << 30;

/// Sets `*function` to the library's function `name`; false when missing.
/// The libraries are loaded when the first document of their format is met,
/// so that a run without one never pays for them.
template <typename Function>
bool load_function(Function* function, const char* library, const char* name) {
  void* address = library_symbol(library, name);
  *function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

#endif  // HVIEW_DOCUMENT_FORMATS_H
