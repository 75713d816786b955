/*
 * Converts between item names and node ids. Parsing never reports an error: a name that fits no
 * known form becomes, whole, a string node in the default namespace.
 */
#include "tagclient/ItemName.h"

#include <algorithm>
#include <cctype>

namespace ua {
namespace {

constexpr std::uint16_t defaultNamespace = 1;

bool allDigits(const std::string &text, std::size_t maximumLength)
{
    // The length limit keeps the later stoul and stoull calls from overflowing; the digit test
    // keeps them from throwing.
    return !text.empty() && text.size() <= maximumLength
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

NodeId nodeIdFromItemName(const std::string &name)
{
    NodeId id;
    std::string rest = name;
    std::uint16_t ns = 0;
    if (rest.rfind("ns=", 0) == 0) {
        const auto separator = rest.find(';');
        const std::string number = rest.substr(3, separator == std::string::npos ? 0 : separator - 3);
        // Namespaces are 16 bits: "ns=65535;" is accepted, "ns=65536;" makes the whole name a
        // string.
        if (separator == std::string::npos || !allDigits(number, 5) || std::stoul(number) > 0xFFFF)
            return NodeId{defaultNamespace, NodeId::Kind::String, 0, name};
        ns = std::uint16_t(std::stoul(number));
        rest = rest.substr(separator + 1);
    }
    if (rest.rfind("s=", 0) == 0)
        return NodeId{ns, NodeId::Kind::String, 0, rest.substr(2)};
    // Ten digits can exceed 32 bits, so 4294967295 passes and 4294967296 falls through.
    if (rest.rfind("i=", 0) == 0 && allDigits(rest.substr(2), 10) && std::stoull(rest.substr(2)) <= 0xFFFFFFFFull)
        return NodeId::numericId(std::uint32_t(std::stoull(rest.substr(2))), ns);
    return NodeId{defaultNamespace, NodeId::Kind::String, 0, name};
}

std::string itemNameOf(const NodeId &id)
{
    // Namespace 0 is left out, matching the parser's default.
    std::string text = id.namespaceIndex ? "ns=" + std::to_string(id.namespaceIndex) + ";" : std::string();
    switch (id.kind) {
    case NodeId::Kind::Numeric: return text + "i=" + std::to_string(id.numeric);
    case NodeId::Kind::String: return text + "s=" + id.text;
    case NodeId::Kind::Guid: return text + "g=(guid)";
    case NodeId::Kind::Opaque: return text + "b=(opaque)";
    }
    return text;
}

} // namespace ua
