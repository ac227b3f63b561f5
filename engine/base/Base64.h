// Base64 (RFC 4648 alphabet) decoding for image text embedded in code and data.
#pragma once

namespace engine {

// Decodes up to length bytes of text or up to the first '='. Bytes outside the alphabet
// are skipped. `out` must hold at least length / 4 * 3 + 1 bytes. Returns the number of
// errors (0, or 1 when a padded group lacks a digit) and the bytes written in outLength.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength);

// Decodes into a buffer from malloc that the caller frees, even when it holds no bytes.
// Returns the decoded length; on failure returns 0 and sets *out to null.
int Base64Utils(const unsigned char* in, unsigned int length, unsigned char** out);

}  // namespace engine
