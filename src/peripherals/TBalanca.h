#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QString>
#include <QtGlobal>

// Keeps the characters 0 to 9 of the text, in order, and drops all others.
QString SomenteNumeros(const QString &texto);

// Turns scale strings into a weight in kilograms and a stability flag.
//
// Three capture protocols: conventional (weight at fixed positions, stability from a
// stabilisation character or from repeated equal readings), Prix Toledo PRT1 (every processed
// reading is stable) and Tru-Test (weight in square brackets, a leading U means unstable).
// In sequence mode the scale sends the weight once per weighing with a sequence number, and a
// new number first publishes a stable zero.
//
// The reading state carries over from string to string; nothing resets it. No public operation
// ever raises. Text-to-number conversions follow the process's format settings.
class TBalanca {
public:
    TBalanca() = default;

    // One scale string; updates Peso, PesoEstavel and StringProcessada.
    void processarString(const Variant &stringBalanca);

    // Appends a chunk of a network scale's byte stream and extracts at most one string of
    // TamanhoBuffer characters (25 when not fixed) that follows the start character. The result
    // is set to that string or to empty, or left as passed while the buffer is still shorter
    // than one string.
    void geraStringLeitura(const QString &str, QString &resultado);

    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 valor) { FPosicaoCaracterEstabilizacao = valor; }
    const QString &CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &valor) { FCaracterPesoEstavel = valor; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 valor) { FPosicaoInicioPeso = valor; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 valor) { FTamanhoPeso = valor; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 valor) { FCasasDecimaisPeso = valor; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 valor) { FUtilizaEstabilizacaoBalanca = valor; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 valor) { FQuantidadeVerificacoesPeso = valor; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool valor) { FStringProcessada = valor; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool valor) { FUtilizaProtocoloPrt1 = valor; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 valor) { FProtocoloCapturaPeso = valor; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 valor) { FCaracterInicioString = valor; }
    ::DateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(::DateTime valor) { FUltimaLeituraBalanca = valor; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 valor) { FTamanhoBuffer = valor; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 valor) { FFormaEnvioPeso = valor; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 valor) { FPosicaoInicioIndicadorPesagem = valor; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 valor) { FTamanhoIndicadorPesagem = valor; }

private:
    static constexpr qint16 protocoloTruTest = 2;
    static constexpr qint16 envioPorSequencia = 1;

    void processa(const QString &s);
    void restaura();
    bool iniciaNovaPesagem(const QString &s);
    bool passaChecagensTruTest(const QString &s);
    void pesaConvencional(const QString &s);
    bool calculaEstabilidadeConvencional(const QString &s) const;
    void aceitaTruTest();
    void extraiStringDoBuffer(int tamanho, QString &resultado);

    QString ExtraiCaracterEstabilizacao(const QString &s) const;
    double DivisorDecimais() const;
    double ExtraiPeso(const QString &s) const;
    double ExtraiSequenciaPesagem(const QString &s);
    double ExtraiPesoTruTest(const QString &s);

    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0.0;
    double FPesoAnteriorChecagem = 0.0;
    double FPeso = 0.0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    ::DateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0.0;
};
