#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/StationLog.h"
#include "production/ValoresCaixa.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const Variant nulo = Variant(Variant::null);

ValoresCaixa caixaComErro(const QString &erro, const QString &numero)
{
    ValoresCaixa caixa;
    caixa.vERRO = erro;
    caixa.FNumeroCaixa = numero;
    caixa.FRetorno = QStringLiteral("0000000010000003001R1012%10250g");
    return caixa;
}

TEST(ProducaoAutomaticaLog, BoxErrorRowLeavesOutWhatIsNotKnown)
{
    const LinhaProducaoAutomatica naoExiste = LinhaErroCaixa(caixaComErro(MensagensErro::ERROR_0004, QStringLiteral("0000003001")), 0);
    EXPECT_EQ(naoExiste.idLinhaProducao, nulo);
    EXPECT_EQ(naoExiste.idPreEtiqueta, nulo);
    EXPECT_EQ(naoExiste.idLoteEntrada, nulo);
    EXPECT_EQ(naoExiste.idTabelaPcp, nulo);
    EXPECT_EQ(naoExiste.mensagemErro, Variant(MensagensErro::ERROR_0004));

    ValoresCaixa usada = caixaComErro(MensagensErro::ERROR_0005, QStringLiteral("0000003001"));
    usada.vIdLoteEntrada = 77;
    usada.numero_op = QStringLiteral("5003");
    const LinhaProducaoAutomatica linha = LinhaErroCaixa(usada, 3);
    EXPECT_EQ(linha.idLinhaProducao, Variant(3));
    EXPECT_EQ(linha.idPreEtiqueta, Variant(3001.0));
    EXPECT_EQ(linha.idLoteEntrada, Variant(77.0));
    EXPECT_EQ(linha.idTabelaPcp, Variant(5003.0));
    EXPECT_EQ(linha.stringPlc, Variant(usada.FRetorno));
}

TEST(ProducaoAutomaticaLog, StoppedRunRowKeepsTheLineAndAnEmptyMessage)
{
    const LinhaProducaoAutomatica linha = LinhaThreadInterrompida(caixaComErro(QString(), QStringLiteral("ABCDEFGHIJ")), 0);
    EXPECT_EQ(linha.idLinhaProducao, Variant(0));
    EXPECT_EQ(linha.idPreEtiqueta, nulo);   // a garbled number still gets its row
    EXPECT_EQ(linha.mensagemErro, nulo);
}

TEST(StationLog, OneLinePerEventWithLineAndStation)
{
    QTemporaryDir pasta;
    qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
    StationLog::info({QStringLiteral("3 LINHA 3"), QStringLiteral("DEMO-STATION")}, QStringLiteral("conectado\ncom quebra"));
    StationLog::aviso({QStringLiteral("3 LINHA 3"), QStringLiteral("DEMO-STATION")}, QStringLiteral("perdido"));
    QFile arquivo(StationLog::arquivoAtual());
    qunsetenv("STATION_LOG_PASTA");
    ASSERT_TRUE(arquivo.fileName().startsWith(pasta.path()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains(QStringLiteral(" INFO linha=3 LINHA 3 estacao=DEMO-STATION conectado com quebra")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" AVISO linha=3 LINHA 3 estacao=DEMO-STATION perdido")));
}

// A garbled reading's control characters and NULs stay readable escapes in one UTF-8 line.
TEST(StationLog, ControlCharactersOfAReadingAreWrittenAsEscapes)
{
    QTemporaryDir pasta;
    qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
    StationLog::aviso({QStringLiteral("3 LINHA 3"), QStringLiteral("DEMO-STATION")},
                      QStringLiteral("leitura: \"A") + QChar(0) + QChar(0x1b) + QChar(0x85) + QStringLiteral("\tçã\""));
    QFile arquivo(StationLog::arquivoAtual());
    qunsetenv("STATION_LOG_PASTA");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    EXPECT_FALSE(conteudo.contains('\0'));
    EXPECT_TRUE(conteudo.endsWith(QStringLiteral("leitura: \"A\\x00\\x1b\\x85\tçã\"\n").toUtf8())) << conteudo.toStdString();
}

} // namespace
