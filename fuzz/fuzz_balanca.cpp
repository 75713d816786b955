// Feeds arbitrary bytes to the scale string object and the packet framer under a configuration
// taken from the same input.
#include "core/FormatSettings.h"
#include "peripherals/PacketFramer.h"
#include "peripherals/TBalanca.h"

#include <fuzzer/FuzzedDataProvider.h>

#include "SeparadoresDoFuzzer.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Mostly small values, where the string layouts live, sometimes anything a 16-bit field holds.
qint16 campo16(FuzzedDataProvider &dados)
{
    return dados.ConsumeBool() ? dados.ConsumeIntegralInRange<qint16>(-2, 40) : dados.ConsumeIntegral<qint16>();
}

// The explicit size keeps zero bytes inside the string, and Latin-1 turns each byte into one
// character, so a position in the text equals an offset in the input bytes.
QString texto(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

void configura(TBalanca &balanca, FuzzedDataProvider &dados)
{
    balanca.setPosicaoCaracterEstabilizacao(campo16(dados));
    // The inner call draws the length first, 0 to 2, so the text may be empty or longer than one
    // character.
    balanca.setCaracterPesoEstavel(texto(dados.ConsumeBytesAsString(dados.ConsumeIntegralInRange(0, 2))));
    balanca.setPosicaoInicioPeso(campo16(dados));
    balanca.setTamanhoPeso(campo16(dados));
    balanca.setCasasDecimaisPeso(campo16(dados));
    balanca.setUtilizaEstabilizacaoBalanca(dados.ConsumeIntegralInRange<qint16>(-1, 2));
    balanca.setQuantidadeVerificacoesPeso(campo16(dados));
    balanca.setUtilizaProtocoloPrt1(dados.ConsumeBool());
    balanca.setProtocoloCapturaPeso(dados.ConsumeIntegralInRange<qint16>(0, 2));
    balanca.setCaracterInicioString(dados.ConsumeBool() ? 2 : dados.ConsumeIntegral<qint32>());
    balanca.setTamanhoBuffer(campo16(dados));
    balanca.setFormaEnvioPeso(dados.ConsumeIntegralInRange<qint16>(0, 1));
    balanca.setPosicaoInicioIndicadorPesagem(campo16(dados));
}

// Any finite weight passes; NaN or infinity traps, which ends the process and makes the fuzzer
// keep the input.
void verificaPeso(const TBalanca &balanca)
{
    if (!std::isfinite(balanca.Peso()))
        __builtin_trap();
}

void exercitaBalanca(FuzzedDataProvider &dados)
{
    // One object takes all the blocks, so whatever it keeps from one is still there when the next
    // arrives.
    TBalanca balanca;
    configura(balanca, dados);
    while (dados.remaining_bytes() > 0) {
        const QString bloco = texto(dados.ConsumeRandomLengthString(64));
        balanca.processarString(bloco);
        verificaPeso(balanca);
        // The \x01 marks an untouched result: only a string that geraStringLeitura changed to
        // something non-empty goes back through processarString for a second check.
        QString montada = QStringLiteral("\x01");
        balanca.geraStringLeitura(bloco, montada);
        if (!montada.isEmpty() && montada != QStringLiteral("\x01")) {
            balanca.processarString(montada);
            verificaPeso(balanca);
        }
    }
}

void exercitaFramer(FuzzedDataProvider &dados)
{
    const QByteArray inicio = QByteArray::fromStdString(dados.ConsumeRandomLengthString(3));
    const QByteArray fim = QByteArray::fromStdString(dados.ConsumeRandomLengthString(3));
    PacketFramer framer(inicio, fim);
    // The bytes held back may reach one maximum packet plus the end marker, so a 3-byte marker
    // adds 3 to the limit. Either marker may be empty.
    const qsizetype limite = std::max(PacketFramer::tamanhoMaximoPacote + fim.size(), inicio.size());
    while (dados.remaining_bytes() > 0) {
        const QByteArray bloco = QByteArray::fromStdString(dados.ConsumeRandomLengthString(256));
        for (const QByteArray &pacote : framer.receber(bloco)) {
            if (pacote.size() > PacketFramer::tamanhoMaximoPacote)
                __builtin_trap();
        }
        if (framer.bytesRetidos() > limite)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    // The separators are process-wide and outlast this call, so each run sets them before anything
    // else; otherwise the choice of the previous input would leak into this one.
    defineSeparadores(dados);

    if (dados.ConsumeBool())
        exercitaFramer(dados);
    else
        exercitaBalanca(dados);
    return 0;
}
