#pragma once

#include "tagclient/UaBinary.h"

#include <cstdint>
#include <vector>

// Response bodies as a server writes them, for the decoder and client tests.
using Bytes = std::vector<std::uint8_t>;

// A response body: the type id, a response header with the given service result, and the rest.
inline Bytes responseBody(std::uint32_t typeId, std::uint32_t serviceResult, const Bytes &rest)
{
    ua::Writer w;
    w.nodeId(ua::NodeId::numericId(typeId));
    w.int64(0);
    w.uint32(7);   // request handle
    w.uint32(serviceResult);
    w.byte(0);     // diagnostics
    w.int32(-1);   // string table
    w.nullExtensionObject();
    w.raw(rest);
    return w.take();
}
