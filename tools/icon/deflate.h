// A zlib stream (RFC 1950) around one deflate block (RFC 1951) with the fixed Huffman codes.
#pragma once

#include "bytes.h"

namespace icon {

Bytes ZlibCompress(const Bytes& data);

}  // namespace icon
