/*
 * Encodes and decodes the OPC UA binary form of basic values, variants and the structures around
 * them. Writer appends little-endian bytes to a growing buffer; its composite methods are built
 * from the integer and string methods. Reader walks a borrowed buffer with a single position that
 * moves forward only through take(), so the bounds check there covers each read. Fields have no
 * names on the wire, so both sides depend on calling the methods in exactly the encoded order, and
 * Reader decodes even values it drops in order to stay aligned. Nested values pass a depth along,
 * which bounds recursion.
 */
#include "tagclient/UaBinary.h"

#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace ua {
namespace {

// Nesting of variants, data values and diagnostics a message may use before it is refused.
constexpr int maximumDepth = 16;
// 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr std::int64_t unixEpochInDateTime = 116444736000000000LL;

// Gives two lower-case digits per byte in buffer order, so the bytes 0x0A 0xFF become "0aff".
std::string hex(const std::uint8_t *bytes, std::size_t count)
{
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    // The width applies to one output only and must be set again for each byte. Without the int
    // cast the byte would be printed as a character.
    for (std::size_t i = 0; i < count; ++i)
        out << std::setw(2) << int(bytes[i]);
    return out.str();
}

} // namespace

// Counts microseconds since 1970, turns them into 100 ns units and shifts them to the 1601 epoch.
// One microsecond after 1970 gives the epoch constant plus 10.
std::int64_t dateTimeNow()
{
    using namespace std::chrono;
    const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return unixEpochInDateTime + since1970 * 10;
}

Variant Variant::fromString(std::string value)
{
    Variant variant;
    variant.type = BuiltinType::String;
    variant.text = std::move(value);
    return variant;
}

// Which member holds the value depends on the type, so this switch has to match the one in
// Reader::variantBody().
std::string Variant::toText() const
{
    // An array keeps only its description in the text, such as "array[3]". Its type is that of the
    // elements, so this test must come before the switch.
    if (isArray)
        return text;
    switch (type) {
    case BuiltinType::Null:
        return {};
    case BuiltinType::Boolean:
        return integer ? "1" : "0";
    case BuiltinType::SByte: case BuiltinType::Byte: case BuiltinType::Int16: case BuiltinType::UInt16:
    case BuiltinType::Int32: case BuiltinType::UInt32: case BuiltinType::Int64: case BuiltinType::StatusCode:
    case BuiltinType::DateTime:
        return std::to_string(integer);
    case BuiltinType::UInt64:
        return std::to_string(unsignedValue);
    case BuiltinType::Float: case BuiltinType::Double: {
        std::ostringstream out;
        // The classic locale keeps '.' as the decimal separator and leaves out digit grouping,
        // whatever global locale the program has set.
        out.imbue(std::locale::classic());
        out << std::setprecision(15) << real;
        return out.str();
    }
    // Covers the text types and those whose content the reader drops, such as node ids, for which
    // the text is empty.
    default:
        return text;
    }
}

// ---------------------------------------------------------------------------------------------
// Writer

void Writer::uint16(std::uint16_t value)
{
    byte(std::uint8_t(value));
    byte(std::uint8_t(value >> 8));
}

void Writer::uint32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        byte(std::uint8_t(value >> shift));
}

void Writer::uint64(std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        byte(std::uint8_t(value >> shift));
}

void Writer::float32(float value)
{
    // Copies the bit pattern, since a cast would convert the number and reading through another
    // pointer type is undefined in C++.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint32(bits);
}

void Writer::float64(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint64(bits);
}

// Writes the length in bytes, not characters, with no terminator. An empty string gets length 0,
// which differs on the wire from the -1 that nullString() writes.
void Writer::string(const std::string &value)
{
    int32(std::int32_t(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void Writer::byteString(const ByteString &value)
{
    int32(std::int32_t(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

// Picks the shortest of three numeric forms that holds both numbers. Namespace 0 with id 255
// becomes 00 FF, id 256 becomes 01 00 00 01, and namespace 2 with id 70000 becomes 02 02 00 70 11
// 01 00.
void Writer::nodeId(const NodeId &id)
{
    switch (id.kind) {
    case NodeId::Kind::Numeric:
        if (id.namespaceIndex == 0 && id.numeric <= 0xFF) {
            byte(0x00);
            byte(std::uint8_t(id.numeric));
        } else if (id.namespaceIndex <= 0xFF && id.numeric <= 0xFFFF) {
            byte(0x01);
            byte(std::uint8_t(id.namespaceIndex));
            uint16(std::uint16_t(id.numeric));
        } else {
            byte(0x02);
            uint16(id.namespaceIndex);
            uint32(id.numeric);
        }
        return;
    case NodeId::Kind::String:
        byte(0x03);
        uint16(id.namespaceIndex);
        string(id.text);
        return;
    case NodeId::Kind::Guid:
        byte(0x04);
        uint16(id.namespaceIndex);
        // A Guid goes out without a length prefix, so the text must hold exactly 16 raw bytes or
        // whatever follows is read from the wrong place.
        bytes_.insert(bytes_.end(), id.text.begin(), id.text.end());
        return;
    case NodeId::Kind::Opaque:
        byte(0x05);
        uint16(id.namespaceIndex);
        string(id.text);
        return;
    }
}

void Writer::qualifiedName(std::uint16_t ns, const std::string &name)
{
    uint16(ns);
    string(name);
}

// Mask 0x02 announces a text without a locale.
void Writer::localizedText(const std::string &text)
{
    byte(0x02);
    string(text);
}

// Three zero bytes in all: two for the null node id in its shortest form and one saying that no
// body follows.
void Writer::nullExtensionObject()
{
    nodeId(NodeId{});
    byte(0x00);
}

// The length prefix lets a reader that does not know the type step over the body.
void Writer::extensionObject(const NodeId &typeId, const std::vector<std::uint8_t> &body)
{
    nodeId(typeId);
    byte(0x01);
    int32(std::int32_t(body.size()));
    raw(body);
}

// Writes a scalar: the type id as the leading byte, without array flags, then the value. Signed
// numbers are cut to their width and keep their two's complement form, so an Int16 of -2 is
// written as FE FF.
void Writer::variant(const Variant &value)
{
    byte(std::uint8_t(value.type));
    switch (value.type) {
    case BuiltinType::Null: break;
    case BuiltinType::Boolean: boolean(value.integer != 0); break;
    case BuiltinType::SByte: case BuiltinType::Byte: byte(std::uint8_t(value.integer)); break;
    case BuiltinType::Int16: case BuiltinType::UInt16: uint16(std::uint16_t(value.integer)); break;
    case BuiltinType::Int32: case BuiltinType::UInt32: case BuiltinType::StatusCode:
        uint32(std::uint32_t(value.integer));
        break;
    case BuiltinType::Int64: case BuiltinType::DateTime: int64(value.integer); break;
    case BuiltinType::UInt64: uint64(value.unsignedValue); break;
    case BuiltinType::Float: float32(float(value.real)); break;
    case BuiltinType::Double: float64(value.real); break;
    case BuiltinType::String: case BuiltinType::XmlElement: case BuiltinType::ByteString: string(value.text); break;
    // The type byte is already in the buffer when this raises, so the writer's content can no
    // longer be used as a message.
    default: throw std::invalid_argument("a value of this type cannot be written");
    }
}

// Mask 0x01 says that only the value follows; status and time stamps of the argument are not sent.
void Writer::dataValue(const DataValue &value)
{
    byte(0x01);
    variant(value.value);
}

// Fills in a size that is known only once the rest has been written. The four bytes must already
// exist, since at() raises std::out_of_range beyond the end.
void Writer::patchUint32(std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes_.at(offset + i) = std::uint8_t(value >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// Reader

const std::uint8_t *Reader::take(std::size_t count)
{
    // Compares with what is left instead of adding to the position, because a huge count could
    // make that sum wrap around. The position stays unchanged when this raises.
    if (count > remaining())
        throw DecodeError("message ends too early");
    const std::uint8_t *at = data_ + position_;
    position_ += count;
    return at;
}

void Reader::skip(std::size_t count)
{
    take(count);
}

std::uint8_t Reader::byte()
{
    return *take(1);
}

std::uint16_t Reader::uint16()
{
    const std::uint8_t *b = take(2);
    return std::uint16_t(b[0] | (b[1] << 8));
}

std::uint32_t Reader::uint32()
{
    const std::uint8_t *b = take(4);
    // Each byte is widened before its shift; a plain byte would be promoted to signed int, and
    // shifting it by 24 could reach the sign bit.
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

std::uint64_t Reader::uint64()
{
    // Two separate statements fix the order of the reads. Within one expression the compiler could
    // read the high half first.
    const std::uint64_t low = uint32();
    const std::uint64_t high = uint32();
    return low | (high << 32);
}

float Reader::float32()
{
    const std::uint32_t bits = uint32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double Reader::float64()
{
    const std::uint64_t bits = uint64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Reader::string()
{
    const std::int32_t length = int32();
    // A null string becomes an empty one, so callers cannot tell the two apart.
    if (length < 0)
        return {};
    const std::uint8_t *b = take(std::size_t(length));
    return std::string(reinterpret_cast<const char *>(b), std::size_t(length));
}

ByteString Reader::byteString()
{
    const std::int32_t length = int32();
    if (length < 0)
        return {};
    const std::uint8_t *b = take(std::size_t(length));
    return ByteString(b, b + length);
}

// The two top bits announce the extra fields of an expanded node id. They are refused here because
// those fields would otherwise be taken for the next value.
NodeId Reader::nodeId()
{
    const std::uint8_t encoding = byte();
    if (encoding & 0xC0)
        throw DecodeError("expanded node id where a node id was expected");
    return nodeIdBody(encoding);
}

// Masks off the two flags to get the plain encoding. The optional fields follow the identifier,
// the URI before the server index, and must be consumed to reach the next value.
NodeId Reader::expandedNodeId()
{
    const std::uint8_t encoding = byte();
    NodeId id = nodeIdBody(encoding & 0x3F);
    if (encoding & 0x80)
        string();   // namespace URI
    if (encoding & 0x40)
        uint32();   // server index
    return id;
}

// Reverses Writer::nodeId(). The caller has already read the encoding byte and removed any flags,
// so a leftover flag ends in the default case.
NodeId Reader::nodeIdBody(std::uint8_t encoding)
{
    NodeId id;
    switch (encoding) {
    case 0x00:
        id.numeric = byte();
        break;
    case 0x01:
        id.namespaceIndex = byte();
        id.numeric = uint16();
        break;
    case 0x02:
        id.namespaceIndex = uint16();
        id.numeric = uint32();
        break;
    case 0x03:
        id.namespaceIndex = uint16();
        id.kind = NodeId::Kind::String;
        id.text = string();
        break;
    case 0x04: {
        id.namespaceIndex = uint16();
        id.kind = NodeId::Kind::Guid;
        const std::uint8_t *b = take(16);
        id.text.assign(reinterpret_cast<const char *>(b), 16);
        break;
    }
    case 0x05:
        id.namespaceIndex = uint16();
        id.kind = NodeId::Kind::Opaque;
        id.text = string();
        break;
    default:
        throw DecodeError("unknown node id encoding " + std::to_string(encoding));
    }
    return id;
}

std::string Reader::qualifiedName()
{
    uint16();
    return string();
}

// Bit 0x01 announces a locale, which comes first and is dropped; bit 0x02 announces the text. With
// neither bit set the result is empty.
std::string Reader::localizedText()
{
    const std::uint8_t mask = byte();
    if (mask & 0x01)
        string();
    return (mask & 0x02) ? string() : std::string();
}

// When the object has no body or a null one, `body` is left as it was, so the caller should pass
// an empty vector.
NodeId Reader::extensionObject(std::vector<std::uint8_t> *body)
{
    NodeId typeId = nodeId();
    const std::uint8_t encoding = byte();
    if (encoding == 0x00)
        return typeId;
    // Byte string and XML bodies both start with a length, so one path handles them.
    if (encoding != 0x01 && encoding != 0x02)
        throw DecodeError("unknown extension object encoding " + std::to_string(encoding));
    const std::int32_t length = int32();
    if (length < 0)
        return typeId;
    const std::uint8_t *b = take(std::size_t(length));
    if (body)
        body->assign(b, b + length);
    return typeId;
}

std::uint32_t Reader::arrayLength(std::size_t minimumElementSize)
{
    const std::int32_t length = int32();
    if (length < 0)
        return 0;
    // Dividing what is left avoids an overflow in length times element size. With 20 bytes left
    // and elements of at least 4 bytes, 5 pass and 6 are refused, before a caller loops over or
    // reserves room for them.
    if (std::size_t(length) > remaining() / (minimumElementSize ? minimumElementSize : 1))
        throw DecodeError("array longer than the message");
    return std::uint32_t(length);
}

Variant Reader::variant()
{
    return variantAt(0);
}

// The low six bits of the mask are the type, 0x80 marks an array and 0x40 adds dimensions. So 0x06
// is one Int32, 0x86 an array of them and 0xC6 an array with dimensions.
Variant Reader::variantAt(int depth)
{
    if (depth > maximumDepth)
        throw DecodeError("values nested too deep");
    const std::uint8_t mask = byte();
    const auto type = BuiltinType(mask & 0x3F);
    if (std::uint8_t(type) > std::uint8_t(BuiltinType::DiagnosticInfo))
        throw DecodeError("unknown variant type " + std::to_string(mask & 0x3F));
    if (!(mask & 0x80)) {
        if (mask & 0x40)
            throw DecodeError("array dimensions on a scalar value");
        return variantBody(type, depth);
    }
    // Null elements take up no bytes, so the length check below, which assumes at least one byte
    // each, would not bound the loop.
    if (type == BuiltinType::Null)
        throw DecodeError("array of null values");
    const std::uint32_t count = arrayLength(1);
    // Elements are decoded only to move the position past them. Their values are dropped and just
    // the count is kept.
    for (std::uint32_t i = 0; i < count; ++i)
        variantBody(type, depth);
    if (mask & 0x40) {
        const std::uint32_t dimensions = arrayLength(4);
        for (std::uint32_t i = 0; i < dimensions; ++i)
            int32();
    }
    Variant array;
    array.type = type;
    array.isArray = true;
    array.text = "array[" + std::to_string(count) + "]";
    return array;
}

// Reads one value without its type byte, for a scalar or one array element. Types that can contain
// other values go one level deeper, which leads back to the depth checks.
Variant Reader::variantBody(BuiltinType type, int depth)
{
    Variant value;
    value.type = type;
    switch (type) {
    case BuiltinType::Null: break;
    case BuiltinType::Boolean: value.integer = boolean() ? 1 : 0; break;
    // The cast to the signed type of the same width restores the sign: 0xFF becomes -1, while the
    // Byte case below gives 255.
    case BuiltinType::SByte: value.integer = std::int8_t(byte()); break;
    case BuiltinType::Byte: value.integer = byte(); break;
    case BuiltinType::Int16: value.integer = std::int16_t(uint16()); break;
    case BuiltinType::UInt16: value.integer = uint16(); break;
    case BuiltinType::Int32: value.integer = int32(); break;
    case BuiltinType::UInt32: case BuiltinType::StatusCode: value.integer = uint32(); break;
    case BuiltinType::Int64: case BuiltinType::DateTime: value.integer = int64(); break;
    case BuiltinType::UInt64: value.unsignedValue = uint64(); break;
    case BuiltinType::Float: value.real = float32(); break;
    case BuiltinType::Double: value.real = float64(); break;
    case BuiltinType::String: case BuiltinType::XmlElement: value.text = string(); break;
    case BuiltinType::ByteString: {
        const ByteString bytes = byteString();
        value.text.assign(bytes.begin(), bytes.end());
        break;
    }
    case BuiltinType::Guid: value.text = hex(take(16), 16); break;
    case BuiltinType::NodeId: nodeId(); break;
    case BuiltinType::ExpandedNodeId: expandedNodeId(); break;
    case BuiltinType::QualifiedName: value.text = qualifiedName(); break;
    case BuiltinType::LocalizedText: value.text = localizedText(); break;
    case BuiltinType::ExtensionObject: extensionObject(); break;
    case BuiltinType::DataValue: dataValueAt(depth + 1); break;
    // Replaces the whole result, type included, so a variant inside a variant comes back as the
    // inner one.
    case BuiltinType::Variant: value = variantAt(depth + 1); break;
    case BuiltinType::DiagnosticInfo: diagnosticInfoAt(depth + 1); break;
    }
    return value;
}

DataValue Reader::dataValue()
{
    return dataValueAt(0);
}

// The mask tells which fields are present. Absent ones keep their defaults, so a missing status
// reads as 0.
DataValue Reader::dataValueAt(int depth)
{
    if (depth > maximumDepth)
        throw DecodeError("values nested too deep");
    DataValue value;
    const std::uint8_t mask = byte();
    if (mask & 0x01) {
        value.hasValue = true;
        value.value = variantAt(depth + 1);
    }
    if (mask & 0x02)
        value.status = uint32();
    if (mask & 0x04)
        value.sourceTimestamp = int64();
    // The picoseconds of the source time stamp come before the server time stamp, although their
    // bit is higher. Testing the bits in numeric order would misread messages that carry both.
    if (mask & 0x10)
        uint16();
    if (mask & 0x08)
        value.serverTimestamp = int64();
    if (mask & 0x20)
        uint16();
    return value;
}

void Reader::diagnosticInfo()
{
    diagnosticInfoAt(0);
}

// Reads past the structure and keeps nothing. The first four optional fields are Int32 each, then
// come a string, a status code and a nested structure of the same kind.
void Reader::diagnosticInfoAt(int depth)
{
    if (depth > maximumDepth)
        throw DecodeError("diagnostics nested too deep");
    const std::uint8_t mask = byte();
    for (std::uint8_t bit : {0x01, 0x02, 0x08, 0x04})
        if (mask & bit)
            int32();
    if (mask & 0x10)
        string();
    if (mask & 0x20)
        uint32();
    if (mask & 0x40)
        diagnosticInfoAt(depth + 1);
}

} // namespace ua
