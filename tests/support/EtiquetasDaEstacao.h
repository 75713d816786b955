#pragma once

#include "core/Encoding.h"
#include "support/ControladorTorfresma.h"
#include "support/EsperaCondicao.h"
#include "support/EstacaoEmTeste.h"
#include "support/ErpTestDatabase.h"
#include "support/ImpressoraDeTeste.h"
#include "support/PortaLivre.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <utility>

// The station's own label jobs on a running Torfresma station (line 3 on a port of its own,
// error labels with layout 3) that prints at a network printer of the test.
class EtiquetasDaEstacaoTest : public ErpDatabaseTest {
protected:
    void SetUp() override
    {
        qputenv("STATION_LOG_PASTA", pasta.path().toLocal8Bit());
        qputenv("TMPDIR", pasta.path().toLocal8Bit());
        qputenv("ClientName", "DEMO-STATION");
        portaTorfresma = portaDaLinha.numero();
        database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1, host_automatizacao = null, "
                                          "imprime_etiqueta_erro = 1, id_layout_pre_etq_erro = 3 where id_linha_producao = 3")
                               .arg(portaTorfresma));
        database().execute(QStringLiteral("update xerma_pcp.parametro_balanca set porta_impressora_1 = '%1' "
                                          "where estacao = 'DEMO-STATION'").arg(impressora.porta()));
    }
    void TearDown() override
    {
        qunsetenv("STATION_LOG_PASTA");
        qunsetenv("TMPDIR");
        qunsetenv("ClientName");
    }

    // Starts the station on the Torfresma line and connects its controller.
    void inicia(EstacaoEmTeste &estacao, std::optional<ControladorTorfresma> &controlador)
    {
        estacao.selecionaLinha(QStringLiteral("LINHA 3 - TORFRESMA"));
        estacao.clicaInicio();
        ASSERT_TRUE(esperaCondicao([&] { return estacao.status() == QStringLiteral("ERP Disponível - Aguardando..."); }));
        controlador.emplace(estacao.janela(), portaTorfresma);
        ASSERT_TRUE(controlador->conectado());
    }

    // Sends a reading once the station waits for it and returns the answer and the labels the
    // printer received. The station answers only after the label job has closed its connection
    // to the printer, so the label's bytes are at the printer before the answer leaves.
    std::pair<QByteArray, int> envia(std::optional<ControladorTorfresma> &controlador, const QString &leitura)
    {
        EXPECT_TRUE(controlador->envia(leitura));
        const QByteArray resposta = controlador->resposta();
        return {resposta, int(impressora.documentosAteAgora().size())};
    }

    QTemporaryDir pasta;
    ImpressoraRedeDeTeste impressora;
    const PortaLivre portaDaLinha;
    quint16 portaTorfresma = 0;
};
