/*
 * Checks how a byte stream is cut into the packets that lie between a start text and a stop text.
 * Each case sends its chunks in order through one framer, which carries unfinished bytes from one
 * chunk to the next. The table cases run as written, and those with a stop text run again byte by
 * byte with the same expected packets. The single tests after them cover the size limit, the count
 * of dropped packets, the bytes held back and a change of stop text in mid-packet.
 */
#include "peripherals/PacketFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::string>;

// Copies by length, not up to a zero byte, so binary and empty texts arrive whole.
QByteArray bytes(const std::string &texto)
{
    return QByteArray(texto.data(), qsizetype(texto.size()));
}

Bytes paraStrings(const QList<QByteArray> &pacotes)
{
    Bytes resultado;
    for (const QByteArray &p : pacotes)
        resultado.emplace_back(p.constData(), size_t(p.size()));
    return resultado;
}

Bytes alimenta(PacketFramer &framer, const Bytes &blocos)
{
    Bytes pacotes;
    for (const std::string &bloco : blocos) {
        const Bytes novos = paraStrings(framer.receber(bytes(bloco)));
        pacotes.insert(pacotes.end(), novos.begin(), novos.end());
    }
    return pacotes;
}

// Turns {"AB", "C"} into {"A", "B", "C"}: the chunk borders vanish, and an empty chunk leaves
// nothing.
Bytes emBytesIsolados(const Bytes &blocos)
{
    Bytes isolados;
    for (const std::string &bloco : blocos)
        for (char c : bloco)
            isolados.emplace_back(1, c);
    return isolados;
}

// pacotes lists the packets of all chunks together, in order. nome becomes part of the test name,
// so it must be unique within its table and use only letters, digits and underscores.
struct CasoFraming {
    const char *nome;
    std::string inicio;
    std::string fim;
    Bytes blocos;
    Bytes pacotes;
};

class PacketFramerCasos : public ::testing::TestWithParam<CasoFraming> {};

TEST_P(PacketFramerCasos, DeliversThePacketsBetweenStartAndStop)
{
    const CasoFraming &caso = GetParam();
    PacketFramer framer(bytes(caso.inicio), bytes(caso.fim));
    EXPECT_EQ(alimenta(framer, caso.blocos), caso.pacotes);
}

// With a stop text, how the stream is chunked does not matter.
class PacketFramerComFim : public PacketFramerCasos {};

// Cases without a stop text cannot run here, because their packet ends with the chunk: STX, A, B,
// C sent singly would give only "A".
TEST_P(PacketFramerComFim, SameResultWhenTheStreamArrivesByteByByte)
{
    const CasoFraming &caso = GetParam();
    PacketFramer framer(bytes(caso.inicio), bytes(caso.fim));
    EXPECT_EQ(alimenta(framer, emBytesIsolados(caso.blocos)), caso.pacotes);
}

// These two must stay above the tables, which are built from them when the program starts, in
// order of definition.
const std::string STX = "\x02";
const std::string CR = "\r";

// In the multi-byte case "ga<" leaves a "<" that may begin the start text, "<AB>" completes it and
// brings half of the stop, and the last ">" closes "AB". Inside a packet only the stop text
// counts, so a second STX is data.
const CasoFraming casosComFim[] = {
    CasoFraming{"StxCr", STX, CR, {STX + "ABC" + CR}, {"ABC"}},
    CasoFraming{"BytesBeforeStartDiscarded", STX, CR, {"xx" + STX + "ABC" + CR}, {"ABC"}},
    CasoFraming{"BytesBetweenPacketsDiscarded", STX, CR, {STX + "A" + CR + "zz" + STX + "B" + CR}, {"A", "B"}},
    CasoFraming{"PacketSplitOverChunks", STX, CR, {STX + "AB", "C" + CR + STX + "D", "E" + CR}, {"ABC", "DE"}},
    CasoFraming{"MultiByteTextsSplitOverChunks", "<<", ">>", {"ga<", "<AB>", ">"}, {"AB"}},
    CasoFraming{"NoPacketWithoutStop", STX, CR, {STX + "ABC"}, {}},
    CasoFraming{"EmptyStartText", "", CR, {"ABC" + CR + "DEF" + CR + "GH"}, {"ABC", "DEF"}},
    CasoFraming{"EmptyPacket", STX, CR, {STX + CR}, {""}},
    CasoFraming{"StartTextInsidePacketIsData", STX, CR, {STX + "A" + STX + "B" + CR}, {"A" + STX + "B"}},
    CasoFraming{"CaseSensitive", "S", "E", {"sxSabcE"}, {"abc"}},
};

// "DEF" is lost because no start precedes it. A start at the very end of a chunk yields no empty
// packet but waits for the next chunk, unlike STX CR above, which yields one.
const CasoFraming casosSemFim[] = {
    CasoFraming{"EmptyStopEndsAtChunkEnd", STX, "", {STX + "ABC", "DEF", "x" + STX + "GH"}, {"ABC", "GH"}},
    CasoFraming{"EmptyStopWaitsForBytesAfterStart", STX, "", {"x" + STX, "ABC"}, {"ABC"}},
    CasoFraming{"NoTextsDeliversEachChunk", "", "", {"AB", "", "CD"}, {"AB", "CD"}},
};

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoFraming> &info)
{
    return info.param.nome;
}

INSTANTIATE_TEST_SUITE_P(StopText, PacketFramerCasos, ::testing::ValuesIn(casosComFim), nomeDoCaso);
INSTANTIATE_TEST_SUITE_P(NoStopText, PacketFramerCasos, ::testing::ValuesIn(casosSemFim), nomeDoCaso);
INSTANTIATE_TEST_SUITE_P(StopText, PacketFramerComFim, ::testing::ValuesIn(casosComFim), nomeDoCaso);

TEST(PacketFramer, GarbageWithoutStartTextKeepsOnlyAPossiblePrefix)
{
    PacketFramer framer("<<", ">>");
    EXPECT_TRUE(framer.receber(QByteArray(100000, 'x')).isEmpty());
    // Only the last byte could be the first half of "<<", so nothing more needs to be kept.
    EXPECT_LE(framer.bytesRetidos(), 1);
}

TEST(PacketFramer, OverlongPacketIsDroppedAndFramingResumesAfterItsStop)
{
    PacketFramer framer(bytes(STX), bytes(CR));
    const std::string longo = STX + std::string(PacketFramer::tamanhoMaximoPacote + 1, 'x') + CR;
    // Exactly the maximum length still passes; the packet one byte longer is dropped.
    const std::string exato = STX + std::string(PacketFramer::tamanhoMaximoPacote, 'y') + CR;
    const Bytes pacotes = alimenta(framer, {longo, STX + "OK" + CR, exato});
    ASSERT_EQ(pacotes.size(), 2u);
    EXPECT_EQ(pacotes[0], "OK");
    EXPECT_EQ(pacotes[1].size(), size_t(PacketFramer::tamanhoMaximoPacote));
}

TEST(PacketFramer, EveryOverlongPacketIsCountedOnce)
{
    PacketFramer framer(bytes(STX), bytes(CR));
    const std::string longo = STX + std::string(PacketFramer::tamanhoMaximoPacote + 1, 'x') + CR;
    alimenta(framer, {longo, STX + "OK" + CR, longo});
    EXPECT_EQ(framer.pacotesDescartados(), 2u);
    // A packet that never ends is one packet, however much of it comes.
    framer.receber(bytes(STX));
    // The 100 chunks make 99,700 bytes, which must exceed the maximum packet size for the third
    // count to happen.
    for (int i = 0; i < 100; ++i)
        framer.receber(QByteArray(997, 'z'));
    EXPECT_EQ(framer.pacotesDescartados(), 3u);
}

TEST(PacketFramer, OverlongChunkWithoutStopTextIsDroppedAndCounted)
{
    PacketFramer framer(bytes(STX), QByteArray());
    EXPECT_TRUE(framer.receber(bytes(STX) + QByteArray(PacketFramer::tamanhoMaximoPacote + 1, 'x')).isEmpty());
    EXPECT_EQ(framer.pacotesDescartados(), 1u);
    // Without a stop text the overlong packet ends with its chunk, so nothing is held or skipped
    // and the next start is accepted at once.
    EXPECT_EQ(framer.bytesRetidos(), 0);
    EXPECT_EQ(paraStrings(framer.receber(bytes(STX + "ok"))), Bytes{"ok"});
}

TEST(PacketFramer, UnendingPacketStaysBounded)
{
    PacketFramer framer(bytes(STX), "\r\n");
    framer.receber(bytes(STX));
    for (int i = 0; i < 1000; ++i) {
        framer.receber(QByteArray(97, 'z'));
        // The extra byte leaves room for the first half of the two-byte stop text.
        ASSERT_LE(framer.bytesRetidos(), PacketFramer::tamanhoMaximoPacote + 1);
    }
    EXPECT_EQ(paraStrings(framer.receber("\r\n" + bytes(STX) + "ok\r\n")), Bytes{"ok"});
}

TEST(PacketFramer, ChangingATextDropsThePartialPacket)
{
    PacketFramer framer(bytes(STX), bytes(CR));
    framer.receber(bytes(STX + "half"));
    framer.setTextoFim("\n");
    // "rest" now lies outside any packet and is discarded; had the partial packet survived,
    // "halfrest" would come out first.
    EXPECT_EQ(paraStrings(framer.receber("rest\n" + bytes(STX) + "B\n")), Bytes{"B"});
}

} // namespace
