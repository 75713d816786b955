#pragma once

// The OPC UA binary encoding of the built-in types the tag client exchanges: little-endian
// integers and reals, strings and byte strings with an Int32 length (-1: null), node ids in
// their compact forms, variants, data values and the extension object envelope.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ua {

// A message that does not follow the encoding (truncated, a length out of range, an unknown
// encoding byte).
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ByteString = std::vector<std::uint8_t>;

// UA DateTime: 100-nanosecond intervals since 1601-01-01 UTC (the Windows FILETIME epoch).
std::int64_t dateTimeNow();

struct NodeId {
    enum class Kind : std::uint8_t { Numeric, String, Guid, Opaque };
    std::uint16_t namespaceIndex = 0;
    Kind kind = Kind::Numeric;
    std::uint32_t numeric = 0;
    std::string text;   // String identifier; Guid and Opaque keep their raw bytes here

    static NodeId numericId(std::uint32_t id, std::uint16_t ns = 0) { return {ns, Kind::Numeric, id, {}}; }
    bool isNull() const { return namespaceIndex == 0 && kind == Kind::Numeric && numeric == 0; }
    bool operator==(const NodeId &other) const = default;
};

// The built-in type ids a Variant carries.
enum class BuiltinType : std::uint8_t {
    Null = 0, Boolean = 1, SByte = 2, Byte = 3, Int16 = 4, UInt16 = 5, Int32 = 6, UInt32 = 7,
    Int64 = 8, UInt64 = 9, Float = 10, Double = 11, String = 12, DateTime = 13, Guid = 14,
    ByteString = 15, XmlElement = 16, NodeId = 17, ExpandedNodeId = 18, StatusCode = 19,
    QualifiedName = 20, LocalizedText = 21, ExtensionObject = 22, DataValue = 23, Variant = 24,
    DiagnosticInfo = 25
};

// A scalar Variant as the tag client needs it: numbers, Booleans and texts are kept as values;
// any other type, and arrays, are decoded and kept as their type with a descriptive text.
struct Variant {
    BuiltinType type = BuiltinType::Null;
    bool isArray = false;
    std::int64_t integer = 0;    // Boolean, the integer types, StatusCode, DateTime
    std::uint64_t unsignedValue = 0;  // UInt64
    double real = 0;             // Float, Double
    std::string text;            // String, XmlElement, ByteString bytes

    static Variant fromString(std::string value);
    // The value as the station reads it: decimal integers, reals with a '.', "1"/"0" for
    // Booleans, texts as they are, empty for Null.
    std::string toText() const;
};

struct DataValue {
    bool hasValue = false;
    Variant value;
    std::uint32_t status = 0;          // Good unless the encoding says otherwise
    std::int64_t sourceTimestamp = 0;
    std::int64_t serverTimestamp = 0;
};

class Writer {
public:
    void boolean(bool value) { byte(value ? 1 : 0); }
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    void uint16(std::uint16_t value);
    void uint32(std::uint32_t value);
    void int32(std::int32_t value) { uint32(static_cast<std::uint32_t>(value)); }
    void uint64(std::uint64_t value);
    void int64(std::int64_t value) { uint64(static_cast<std::uint64_t>(value)); }
    void float32(float value);
    void float64(double value);
    void string(const std::string &value);
    void nullString() { int32(-1); }
    void byteString(const ByteString &value);
    void nodeId(const NodeId &id);
    void qualifiedName(std::uint16_t ns, const std::string &name);
    void localizedText(const std::string &text);
    // An empty extension object (no body).
    void nullExtensionObject();
    // An extension object whose body is already encoded.
    void extensionObject(const NodeId &typeId, const std::vector<std::uint8_t> &body);
    void variant(const Variant &value);
    void dataValue(const DataValue &value);
    // Array length prefix; the caller writes the elements.
    void arrayLength(std::int32_t length) { int32(length); }
    void raw(const std::vector<std::uint8_t> &bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    // Overwrites four bytes written earlier (message sizes).
    void patchUint32(std::size_t offset, std::uint32_t value);
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads a buffer front to back; every read checks the remaining length and raises DecodeError.
class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    explicit Reader(const std::vector<std::uint8_t> &bytes) : Reader(bytes.data(), bytes.size()) {}

    bool boolean() { return byte() != 0; }
    std::uint8_t byte();
    std::uint16_t uint16();
    std::uint32_t uint32();
    std::int32_t int32() { return static_cast<std::int32_t>(uint32()); }
    std::uint64_t uint64();
    std::int64_t int64() { return static_cast<std::int64_t>(uint64()); }
    float float32();
    double float64();
    std::string string();
    ByteString byteString();
    NodeId nodeId();
    // ExpandedNodeId: the node id (namespace URI and server index are read and dropped).
    NodeId expandedNodeId();
    std::string qualifiedName();
    std::string localizedText();
    // Skips the body of an extension object and returns its type id; `body` receives the body.
    NodeId extensionObject(std::vector<std::uint8_t> *body = nullptr);
    Variant variant();
    DataValue dataValue();
    void diagnosticInfo();
    // An array length: -1 (null) is read as 0; a length that cannot fit in what is left raises.
    std::uint32_t arrayLength(std::size_t minimumElementSize = 1);
    void skip(std::size_t count);

    std::size_t remaining() const { return size_ - position_; }
    std::size_t position() const { return position_; }

private:
    const std::uint8_t *take(std::size_t count);
    NodeId nodeIdBody(std::uint8_t encoding);
    Variant variantBody(BuiltinType type, int depth);
    Variant variantAt(int depth);
    DataValue dataValueAt(int depth);
    void diagnosticInfoAt(int depth);

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace ua
