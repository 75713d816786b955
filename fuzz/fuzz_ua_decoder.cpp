// Feeds arbitrary bytes to the tag client's message decoder, as the server's messages reach it:
// the transport header and chunk first, then the service response in its body.
#include "tagclient/UaMessages.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const ua::MessageHeader header = ua::decodeHeader(data, size);
        if (header.size != size)
            return 0;
        const ua::Chunk chunk = ua::decodeChunk(data, size);
        if (!chunk.body.empty())
            ua::decodeResponse(chunk.body);
    } catch (const ua::DecodeError &) {
    }
    try {
        // The body alone, as a reassembled message would hand it over.
        ua::decodeResponse(std::vector<std::uint8_t>(data, data + size));
    } catch (const ua::DecodeError &) {
    }
    return 0;
}
