// The decompression front end: which compressed form a document file is in,
// and one streaming decoder for each format this build reads.
#ifndef HVIEW_DECOMPRESS_H
#define HVIEW_DECOMPRESS_H

#include <cstddef>

enum class Compression { none, gzip, xz, bzip2, zstd };

/// The compression that the file name's last extension announces (".gz",
/// ".xz", ".bz2" or ".zst", letters in any case), or none.
Compression compression_named(const char* name);

/// The length of that extension with its dot; 0 when the name has none.
size_t compression_extension_length(const char* name);

/// The most leading bytes that compression_magic looks at.
constexpr size_t kMagicLength = 6;

/// True when `head`, a file's first bytes, begins with the format's magic.
bool compression_magic(Compression format, const unsigned char* head, size_t length);

/// True when this build holds a decoder for the format.
bool compression_built(Compression format);

/// True when the format is built and its library can be loaded, which this
/// loads if it has not been yet.
bool compression_available(Compression format);

/// The state of one decoding. Memory it takes is bounded whatever the
/// input: a stream that asks for more than the decoder allows is corrupt.
struct Decoder;

/// A decoder for the format, or null when the format is not available or
/// its library cannot start one.
Decoder* new_decoder(Compression format);

/// Decodes what it can of `*input` (`*input_size` bytes, both advanced past
/// what it takes) into `out`. `end` says that no input follows. Returns the
/// count of bytes written (at most `out_size`), or -1 when the data is
/// corrupt or ends inside a stream. It returns 0 only when it has taken all
/// the input given, and with `end` only when every stream ended in full.
/// Streams written one after another decode as one text.
long decode(Decoder* decoder, const unsigned char** input, size_t* input_size,
            bool end, char* out, size_t out_size);

void free_decoder(Decoder* decoder);

#endif  // HVIEW_DECOMPRESS_H
