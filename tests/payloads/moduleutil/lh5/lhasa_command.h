// Decoding a raw -lh5- stream with the lhasa command, through an LZH archive in a temp folder.
#pragma once

#include "common/text.h"

namespace vantor::lh5::testing {

struct LhasaVerdict {
    int testStatus = -1;  // exit status of "lhasa tq" (CRC and length check)
    ByteBuffer printed;   // what "lhasa -pq" wrote for the member
};

bool lhasaInstalled();
LhasaVerdict decodeWithLhasa(Bytes stream, Bytes original);

}  // namespace vantor::lh5::testing
