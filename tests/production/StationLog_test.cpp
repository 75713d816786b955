/*
 * Writes events through StationLog into a temporary folder and reads the file back. The folder is
 * given by the environment variable STATION_LOG_PASTA, which must be set before the first event
 * and cleared once the path is known, so that it does not reach other tests in the process.
 */
#include "production/StationLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(StationLog, OneLinePerEventWithLineAndStation)
{
    QTemporaryDir pasta;
    qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
    // The line break inside the message must become a space, or one event would take two lines of
    // the file.
    StationLog::info({QStringLiteral("3 LINHA 3"), QStringLiteral("DEMO-STATION")}, QStringLiteral("conectado\ncom quebra"));
    StationLog::aviso({QStringLiteral("3 LINHA 3"), QStringLiteral("DEMO-STATION")}, QStringLiteral("perdido"));
    // The path is asked for while the variable still names the temporary folder.
    QFile arquivo(StationLog::arquivoAtual());
    qunsetenv("STATION_LOG_PASTA");
    ASSERT_TRUE(arquivo.fileName().startsWith(pasta.path()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The last line ends in a line break too; skipping empty parts keeps the piece after it from
    // counting as a third line.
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
    // The NUL, the escape character and 0x85 must come out as \x00, \x1b and \x85, while the tab
    // and the accented letters stay as they are.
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
