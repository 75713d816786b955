/*
 * Checks the OPC UA binary encoding by writing values with ua::Writer and reading them with
 * ua::Reader, or by reading bytes laid out by hand. Most tests end by checking what is left
 * unread, because a reader that takes a byte too few or too many would misread the fields that
 * follow. The last test feeds broken input, which must raise ua::DecodeError.
 */
#include "tagclient/UaBinary.h"

#include <gtest/gtest.h>

namespace {

using ua::BuiltinType;
using ua::NodeId;
using Bytes = std::vector<std::uint8_t>;

TEST(UaBinary, NodeIdsUseTheirCompactFormsAndReadBack)
{
    struct Case {
        NodeId id;
        Bytes encoded;
    };
    // The smallest form that holds the id is chosen, with numbers stored low byte first. 85 fits
    // one byte; 2253 is 0x08CD and takes two, CD 08; 70000 is 0x00011170 and needs all four, 70 11
    // 01 00. The string form carries its length, 3, before the characters.
    const Case cases[] = {
        {NodeId::numericId(85), {0x00, 85}},
        {NodeId::numericId(2253), {0x01, 0x00, 0xCD, 0x08}},
        {NodeId::numericId(70000, 2), {0x02, 0x02, 0x00, 0x70, 0x11, 0x01, 0x00}},
        {NodeId{1, NodeId::Kind::String, 0, "Tag"}, {0x03, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 'T', 'a', 'g'}},
    };
    for (const Case &c : cases) {
        ua::Writer w;
        w.nodeId(c.id);
        EXPECT_EQ(w.bytes(), c.encoded);
        ua::Reader r(c.encoded);
        EXPECT_EQ(r.nodeId(), c.id);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(UaBinary, ScalarVariantsRoundTripAndReadAsText)
{
    struct Case {
        ua::Variant value;
        std::string text;
    };
    // Integers and Booleans share the integer field, while Float and Double use real, so each row
    // fills only the field its type uses.
    auto of = [](BuiltinType type, std::int64_t integer, double real = 0, std::string text = {}) {
        ua::Variant v;
        v.type = type;
        v.integer = integer;
        v.real = real;
        v.text = std::move(text);
        return v;
    };
    // 12.5 and 0.25 are exact in binary, so their text has no rounding digits, even after passing
    // through a Float.
    const Case cases[] = {
        {of(BuiltinType::Null, 0), ""},
        {of(BuiltinType::Boolean, 1), "1"},
        {of(BuiltinType::Int16, -37), "-37"},
        {of(BuiltinType::UInt16, 65535), "65535"},
        {of(BuiltinType::Int32, 1), "1"},
        {of(BuiltinType::Double, 0, 12.5), "12.5"},
        {of(BuiltinType::Float, 0, 0.25), "0.25"},
        {ua::Variant::fromString("37"), "37"},
        {ua::Variant::fromString(""), ""},
    };
    for (const Case &c : cases) {
        ua::Writer w;
        w.variant(c.value);
        ua::Reader r(w.bytes());
        const ua::Variant back = r.variant();
        EXPECT_EQ(back.type, c.value.type);
        EXPECT_EQ(back.toText(), c.text);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(UaBinary, DataValueFieldsFollowTheirMask)
{
    // Value Int16 7, status Uncertain, source time 1, server picoseconds.
    const Bytes encoded{0x27, 0x04, 0x07, 0x00, 0x00, 0x00, 0x00, 0x40, 1, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x00};
    // The mask 0x27 is 0x01 + 0x02 + 0x04 + 0x20, one bit for each field present. The picoseconds
    // must be read past although nothing here checks them, or two bytes would be left over.
    ua::Reader r(encoded);
    const ua::DataValue value = r.dataValue();
    EXPECT_TRUE(value.hasValue);
    EXPECT_EQ(value.value.toText(), "7");
    EXPECT_EQ(value.status, 0x40000000u);
    EXPECT_EQ(value.sourceTimestamp, 1);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(UaBinary, ArraysAndNestedValuesAreSkippedWhole)
{
    // An Int32 array of two with dimensions [2], then a byte that must still be there.
    const Bytes encoded{0xC6, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xAA};
    // 0xC6 is 0x80 for an array, 0x40 for dimensions and 6 for Int32. The length 2, two elements,
    // the dimension count 1 and the dimension 2 follow, so a reader that ignored the dimensions
    // would find 1 here and not 0xAA.
    ua::Reader r(encoded);
    const ua::Variant array = r.variant();
    EXPECT_TRUE(array.isArray);
    EXPECT_EQ(array.toText(), "array[2]");
    EXPECT_EQ(r.byte(), 0xAA);
}

TEST(UaBinary, MalformedInputRaisesADecodeError)
{
    // The two length cases claim more than the bytes behind them, 5 characters with one present
    // and 0x7FFFFFFF elements with none, so a length has to be checked against what remains.
    const Bytes cases[] = {
        {},                                   // nothing
        {0x0C, 0x05, 0, 0, 0, 'a'},           // string longer than the message
        {0x8C, 0xFF, 0xFF, 0xFF, 0x7F},       // array longer than the message
        {0x80, 0x01, 0, 0, 0},                // array of nulls
        {0x3F},                               // unknown type
        {0x51},                               // dimensions on a scalar
        {0x11, 0x07},                         // node id with an unknown encoding
    };
    for (const Bytes &bytes : cases) {
        ua::Reader r(bytes);
        EXPECT_THROW(r.variant(), ua::DecodeError);
    }
    // Variants nested deeper than the decoder follows.
    Bytes nested(200, 0x18);
    ua::Reader r(nested);
    EXPECT_THROW(r.variant(), ua::DecodeError);
}

} // namespace
