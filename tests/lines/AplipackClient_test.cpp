/*
 * Sends raw bytes over a loopback TCP connection to a real AplipackClient and checks the text it
 * leaves in the RetornossClientAutomatizacao hand-over field. SetUp makes the connection, and
 * envia turns each write into a wait until the field's version has grown, so the tests compare
 * stored values.
 */
#include "lines/AplipackClient.h"

#include "support/EsperaCondicao.h"
#include "lines/HandOverFields.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The line controller on loopback sends its texts; the client keeps each one in the hand-over field.
class AplipackClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost));
        cliente.conecta(QStringLiteral("127.0.0.1"), controlador.serverPort());
        ASSERT_TRUE(esperaCondicao([&] { return controlador.hasPendingConnections() && cliente.isActive(); }));
        conexao = controlador.nextPendingConnection();
    }

    // Sends the bytes and returns the hand-over field once the client has stored them.
    QString envia(const QByteArray &bytes)
    {
        // Read before the write: a text stored in between would otherwise already be in the
        // version, and the wait would run out. The version also grows for a text that comes out
        // empty, where waiting for a value would not work.
        const quint64 versao = campos.version(HandOverFields::RetornossClientAutomatizacao);
        conexao->write(bytes);
        EXPECT_TRUE(esperaCondicao([&] { return campos.version(HandOverFields::RetornossClientAutomatizacao) > versao; }));
        return campos.value(HandOverFields::RetornossClientAutomatizacao);
    }

    HandOverFields campos;
    AplipackClient cliente{campos, {QStringLiteral("2"), QStringLiteral("TESTE")}};
    QTcpServer controlador;
    QTcpSocket *conexao = nullptr;
};

TEST_F(AplipackClientTest, TextsArriveWithoutBlanksAndControlCharactersAtTheEnds)
{
    struct Caso {
        const char *nome;
        QByteArray enviado;
        QString guardado;
    };
    // Literals are split after an escape when a hex digit follows, as in "\xcd" "DO"; in one
    // piece, the D would belong to the escape.
    const Caso casos[] = {
        {"blanks and a line end", "  00A002001 000004012 12.34\r\n", QStringLiteral("00A002001 000004012 12.34")},
        {"framed by STX and ETX", "\x02" "00A002001 000004012 12.34\x03", QStringLiteral("00A002001 000004012 12.34")},
        {"control characters alone", "\x02\x03", QString()},
        {"Windows-1252 text", "N\xc3O LE\xcd" "DO", QString::fromUtf8("NÃO LEÍDO")},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(envia(caso.enviado), caso.guardado) << caso.nome;
}

TEST_F(AplipackClientTest, OverlongTextIsCutToTheFieldsSize)
{
    EXPECT_EQ(envia(QByteArray(5000, 'A')), QString(HandOverFields::tamanhoMaximoTexto, QLatin1Char('A')));
    EXPECT_EQ(envia("00A002001 000004012 12.34"), QStringLiteral("00A002001 000004012 12.34"));
}

} // namespace
