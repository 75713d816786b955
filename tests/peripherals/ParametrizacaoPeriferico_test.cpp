/*
 * Checks how a station's peripheral settings are loaded from the database into one record. The
 * suite stores a scale model, three stations and their scale items once; the tests then load by
 * company, station name and item key, where key 0 picks the default item. An item's value goes
 * before the station's, a null in the item lets the station's through, and a linked model supplies
 * the scale's name and routine. The tests also pin the conversions on the way, such as parity
 * names to enum values. They share the stored rows without changing them; the port name test
 * writes a station row of its own.
 */
#include "peripherals/ParametrizacaoPeriferico.h"

#include "support/ErpTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Stations of company 1:
//   EST-SEM-ITEM   a station row and no scale item
//   EST-PADRAO     a default serial item on a scale model, and a second item that is not default
//   EST-REDE       a default serial item on COM2, one on COM4, and a network item
class ParametrizacaoPerifericoTest : public ErpDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        // Only item 9101 links to this model, so its name, routine F and weighing positions must
        // appear for that item and for no other.
        database().execute(
            "insert into xerma_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca, rotina, "
            "forma_envio_peso, posicao_inicio_seq_pesagem, tamanho_seq_pesagem) values "
            "(901, 'Modelo fixo', 'Toledo prix', 'F', 1, 12, 3)");
        // The values are picked so that each conversion shows: lower-case port names,
        // two-character stability marks, fractional numbers and names in mixed case. The
        // stabilisation flags are 0 because a reset record holds 1, so a load that skipped them
        // would be noticed.
        database().execute(
            "insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, "
            "porta, armazena_buffer, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, "
            "caracter_estab, caracter_zerada, mascara_string_peso, inicio_string, fim_string, intervalo_peso, "
            "numero_decimais, posicoes_estab, posicoes_peso, quantidade_verificacao_peso, sleep, tamanho_string, "
            "utiliza_estabilizacao_balanca, variacao_verificacao_peso, utiliza_estabilizacao_balancao, "
            "porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, "
            "bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, "
            "paridade_leitor_2, controle_fluxo_leitor_2, paridade_leitor_ph, controle_fluxo_leitor_ph, "
            "equip_clas_paridade, equip_clas_controle_fluxo, equip_clas_bits_parada, equip_clas_porta, "
            "equip_clas_inicio_lombo, usa_spool_impressao_etiqueta, terminal_sem_porta_serial, "
            "equip_clas_confirmacao_auto, porta_impressora_1, terminal_dif) values "
            "(9001, 1, 'EST-SEM-ITEM', 'modelo da estação', "
            " 'com1', 1, 9600, 8, 1.5, 'ímpar', 'hardware', "
            " 'ST', 'MZ', '###0,000', 2, 13, 5, "
            " 3, 1, 2, 4, 40, 6, "
            " 0, 2.6, 0, "
            " 'com5', 'SERIAL', '<', '>', 4800, "
            " 7, 2, 'Par', 'Software', "
            " 'impar', 'XON/XOFF', 'Espaço', 'nenhum', "
            " 'MARCA', 'SOFTWARE', 1.6, 'com9', "
            " 17, 1, 0, "
            " 2, 'tcp://127.0.0.1:9100', 1)");
        // The stations differ from their items in port, speed and stability character, so each
        // check can tell which row a value came from. EST-REDE has no scale name, to cover the
        // case where neither row gives one.
        database().execute(
            "insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, "
            "porta, bits_segundos, caracter_estab, sleep, tamanho_string, porta_leitor) values "
            "(9002, 1, 'EST-PADRAO', 'modelo da estação', 'COM1', 9600, 'E', 10, 6, 'COM7'), "
            "(9003, 1, 'EST-REDE', null, 'COM1', 9600, 'E', 0, 6, 'COM8')");
        // Item 9101 fills most columns and overrides its station; the nulls in the other items are
        // what makes the station's values come through.
        database().execute(
            "insert into xerma_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
            "id_balanca, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, porta, bits_segundos, "
            "caracter_estab, tamanho_buffer, forma_envio_peso, comando_leitura_balanca, protocolo_captura_peso) "
            "values "
            "(9101, 9002, 901, 1, 'S', null, null, 1, 'com3', 19200, 'e', 17, null, 5, 1), "
            "(9102, 9002, null, 0, 'S', null, null, 0, 'COM4', null, null, null, 2, null, 2), "
            "(9201, 9003, null, 1, 'S', null, null, 0, 'COM2', null, null, null, null, null, 0), "
            "(9202, 9003, null, 0, 'S', null, null, 0, 'COM4', null, null, null, null, null, 0), "
            "(9203, 9003, null, 0, 'I', '10.1.2.3', 9103, 0, null, null, null, 25, null, null, 0)");
    }
};

TEST_F(ParametrizacaoPerifericoTest, StationWithoutRowGivesTheResetRecord)
{
    // Three ways to find nothing: an unknown station, a known station under another company, and
    // item 9201, which belongs to EST-REDE. The last one shows that a key from another station
    // does not fall back to the default item.
    for (auto [empresa, estacao, item] : {std::tuple{1, "SEM-CADASTRO", 0}, std::tuple{2, "EST-PADRAO", 0},
                                          std::tuple{1, "EST-PADRAO", 9201}}) {
        SCOPED_TRACE(estacao);
        const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(empresa, estacao, item);
        EXPECT_FALSE(r.Parametrizado);
        // The reset record is not all zeros: both stabilisation flags start at 1.
        EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_EQ(r.Paridade, ppNenhum);
        EXPECT_EQ(r.ControleFluxo, cfNenhum);
        EXPECT_EQ(r.PortaComunicacao, "");
        EXPECT_EQ(r.id_parametro_balanca_item, Variant(0));
        EXPECT_EQ(r.id_parametro_balanca, Variant(0));
    }
}

// COM names count as the same in any letter case, but Linux paths do not: /dev/ttyUSB0 in upper
// case would name another file.
TEST_F(ParametrizacaoPerifericoTest, ComNamesAreUpperCasedAndDevicePathsKeptAsStored)
{
    struct Caso {
        const char *porta;
        const char *esperada;
    };
    const Caso casos[] = {
        {"com3", "COM3"},
        {"Com12", "COM12"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-Prolific_PL2303-if00", "/dev/serial/by-id/usb-Prolific_PL2303-if00"},
        {"ttyACM0", "ttyACM0"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.porta);
        // Each round uses key 9004 and the same station name again, so the row of the round before
        // has to go first.
        database().execute(QStringLiteral("delete from xerma_pcp.parametro_balanca where id_parametro_balanca = 9004"));
        // arg() replaces every %1, so one name lands in all five port columns and a single load
        // checks them all.
        database().execute(QStringLiteral("insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa,"
                                          " estacao, porta, porta_leitor, porta_leitor_2, porta_leitor_ph, equip_clas_porta)"
                                          " values (9004, 1, 'EST-PORTAS', '%1', '%1', '%1', '%1', '%1')")
                               .arg(QLatin1String(caso.porta)));
        const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "EST-PORTAS", 0);
        ASSERT_TRUE(r.Parametrizado);
        for (const QString &porta : {r.PortaComunicacao, r.PortaComunicacaoLeitor, r.PortaComunicacaoLeitor2,
                                     r.PortaComunicacaoLeitorPH, r.EquipClasPortaComunicacao})
            EXPECT_EQ(porta, QLatin1String(caso.esperada));
    }
}

TEST_F(ParametrizacaoPerifericoTest, StationWithoutItemTakesTheStationsValuesConverted)
{
    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "EST-SEM-ITEM", 0);
    ASSERT_TRUE(r.Parametrizado);
    // Upper-casing covers the accented letters as well.
    EXPECT_EQ(r.Balanca, QString::fromUtf8("MODELO DA ESTAÇÃO"));
    // No model is linked, and the routine is then G.
    EXPECT_EQ(r.TipoRotinaBalanca, "G");
    EXPECT_EQ(r.PortaComunicacao, "COM1");
    EXPECT_TRUE(r.ArmazenaBuffer);
    EXPECT_EQ(r.BitsSegundos, 9600);
    EXPECT_EQ(r.BitsDados, 8);
    EXPECT_EQ(r.BitsParada, 1.5);
    // The accent decides: 'ímpar' gives ppImpar here, while 'impar' in the second reader's column
    // gives ppEspaco below.
    EXPECT_EQ(r.Paridade, ppImpar);
    EXPECT_EQ(r.ControleFluxo, cfHardware);
    // The station stores 'ST' and 'MZ'; only the first character of each is kept.
    EXPECT_EQ(r.CaracterEstab, "S");
    EXPECT_EQ(r.CaracterOsc, "M");
    EXPECT_EQ(r.MascaraStringPeso, "###0,000");
    EXPECT_EQ(r.CaracterInicio, 2);
    EXPECT_EQ(r.CaracterFim, 13);
    EXPECT_EQ(r.IntervaloPeso, 5);
    EXPECT_EQ(r.NumeroDecimais, 3);
    EXPECT_EQ(r.PosicoesInicioEstab, 1);
    EXPECT_EQ(r.PosicoesInicioPeso, 2);
    EXPECT_EQ(r.QuantidadeVerificacaoPeso, 4);
    EXPECT_EQ(r.TempoEspera, 40);
    EXPECT_EQ(r.TamanhoString, 6);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 0);
    // The stored 2.6 is rounded to 3, whereas the stop bits above keep their 1.5.
    EXPECT_EQ(r.VariacaoVerificacaoPeso, 3.0);
    // No item was applied, so the buffer size, the communication type and the item key stay at
    // their empty values, while the station key is filled.
    EXPECT_EQ(r.TamanhoBuffer, 0);
    EXPECT_EQ(r.balancaComunicacao, "");
    EXPECT_EQ(r.id_parametro_balanca_item, Variant(0));
    EXPECT_EQ(r.id_parametro_balanca, Variant(9001.0));

    EXPECT_EQ(r.PortaComunicacaoLeitor, "COM5");
    EXPECT_EQ(r.StringInicioLeitor, "<");
    EXPECT_EQ(r.StringFimLeitor, ">");
    EXPECT_EQ(r.BitsSegundosLeitor, 4800);
    EXPECT_EQ(r.BitsDadosLeitor, 7);
    EXPECT_EQ(r.BitsParadaLeitor, 2.0);
    EXPECT_EQ(r.ParidadeLeitor, ppPar);
    EXPECT_EQ(r.ControleFluxoLeitor, cfSoftware);
    EXPECT_EQ(r.ParidadeLeitor2, ppEspaco);
    // 'XON/XOFF' is not a recognised name and falls back to no flow control; 'Software' is the
    // name that selects it.
    EXPECT_EQ(r.ControleFluxoLeitor2, cfNenhum);
    EXPECT_EQ(r.ParidadeLeitorPH, ppEspaco);
    EXPECT_EQ(r.ControleFluxoLeitorPH, cfNenhum);
    EXPECT_EQ(r.EquipClasParidade, ppMarca);
    EXPECT_EQ(r.EquipClasControleFluxo, cfSoftware);
    // The stored 1.6 comes out as 2, though the scale's 1.5 stays as it is.
    EXPECT_EQ(r.EquipClasBitsParada, 2.0);
    EXPECT_EQ(r.EquipClasPortaComunicacao, "COM9");
    EXPECT_EQ(r.PosicaoInicialLombo, 17);
    EXPECT_TRUE(r.UsaSpoolImpressaoEtiqueta);
    // The column holds 2, so a nonzero number is not enough to switch this flag on; the spool flag
    // above holds 1.
    EXPECT_FALSE(r.EquipClasConfirmacaoAuto);
    EXPECT_EQ(r.portaImpressora1, "tcp://127.0.0.1:9100");
    EXPECT_EQ(r.terminalDIF, 1);
}

TEST_F(ParametrizacaoPerifericoTest, DefaultItemOverridesTheStationAndTakesItsModel)
{
    // Key 0 leads to item 9101 because its padrao is 1; item 9102 of the same station has 0.
    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "EST-PADRAO", 0);
    ASSERT_TRUE(r.Parametrizado);
    EXPECT_EQ(r.id_parametro_balanca_item, Variant(9101.0));
    EXPECT_EQ(r.id_parametro_balanca, Variant(9002.0));
    EXPECT_EQ(r.Balanca, "TOLEDO PRIX");
    EXPECT_EQ(r.TipoRotinaBalanca, "F");
    EXPECT_EQ(r.PortaComunicacao, "COM3");
    EXPECT_EQ(r.BitsSegundos, 19200);
    // The item's lower-case 'e' replaces the station's 'E' and keeps its case, unlike a COM name.
    // The comparison with the scale's text is case-sensitive, so a change of case would break the
    // stability check.
    EXPECT_EQ(r.CaracterEstab, "e");
    EXPECT_EQ(r.TempoEspera, 10);       // from the station
    EXPECT_EQ(r.TamanhoString, 6);      // from the station
    EXPECT_EQ(r.TamanhoBuffer, 17);
    // The item's own column is null here; item 9102 has a 2 in it and keeps that.
    EXPECT_EQ(r.FormaEnvioPeso, 1);     // from the model
    EXPECT_EQ(r.PosicaoInicioIndicadorPesagem, 12);
    EXPECT_EQ(r.TamanhoIndicadorPesagem, 3);
    EXPECT_EQ(r.ComandoLeituraPrix, 5);
    // The item gives a protocol number once, in protocolo_captura_peso, and both fields are
    // expected to hold it.
    EXPECT_EQ(r.protocoloBalancaPrix, 1);
    EXPECT_EQ(r.protocoloCapturaPeso, 1);
    EXPECT_EQ(r.detectar_porta_serial, 1);
    EXPECT_EQ(r.balancaComunicacao, "S");
    // The reader's port is the station's even when an item is applied.
    EXPECT_EQ(r.PortaComunicacaoLeitor, "COM7");
}

TEST_F(ParametrizacaoPerifericoTest, ItemKeyChoosesThatItem)
{
    // An explicit key goes before the default, so the non-default item is loaded and nothing of
    // 9101 may show through.
    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, "EST-PADRAO", 9102);
    ASSERT_TRUE(r.Parametrizado);
    EXPECT_EQ(r.id_parametro_balanca_item, Variant(9102.0));
    EXPECT_EQ(r.PortaComunicacao, "COM4");
    EXPECT_EQ(r.BitsSegundos, 9600);    // the item has none: the station's
    EXPECT_EQ(r.CaracterEstab, "E");
    EXPECT_EQ(r.Balanca, QString::fromUtf8("MODELO DA ESTAÇÃO"));   // no model: the station's
    EXPECT_EQ(r.TipoRotinaBalanca, "G");
    EXPECT_EQ(r.FormaEnvioPeso, 2);
    // The item's buffer size is null and comes out as 0, the same as for a station without an
    // item.
    EXPECT_EQ(r.TamanhoBuffer, 0);
    EXPECT_EQ(r.protocoloCapturaPeso, 2);
}

TEST_F(ParametrizacaoPerifericoTest, StationWithTwoPortsAndANetworkItem)
{
    const TParametrizacaoPeriferico padrao = CarregaParametrizacaoPeriferico(1, "EST-REDE", 0);
    ASSERT_TRUE(padrao.Parametrizado);
    EXPECT_EQ(padrao.id_parametro_balanca_item, Variant(9201.0));
    EXPECT_EQ(padrao.PortaComunicacao, "COM2");
    EXPECT_EQ(padrao.balancaComunicacao, "S");
    // The station's name is null and the item has no model, so the name is empty.
    EXPECT_EQ(padrao.Balanca, "");

    const TParametrizacaoPeriferico segunda = CarregaParametrizacaoPeriferico(1, "EST-REDE", 9202);
    EXPECT_EQ(segunda.PortaComunicacao, "COM4");

    // Because the station's port fills the gap, a filled PortaComunicacao does not mean a serial
    // scale. Code that chooses between serial and network has to look at balancaComunicacao.
    const TParametrizacaoPeriferico rede = CarregaParametrizacaoPeriferico(1, "EST-REDE", 9203);
    ASSERT_TRUE(rede.Parametrizado);
    EXPECT_EQ(rede.balancaComunicacao, "I");
    EXPECT_EQ(rede.balancaIP, "10.1.2.3");
    EXPECT_EQ(rede.balancaIpPorta, 9103);
    EXPECT_EQ(rede.PortaComunicacao, "COM1");   // the station's port stands in for the item's
    EXPECT_EQ(rede.TamanhoBuffer, 25);
    EXPECT_EQ(rede.PortaComunicacaoLeitor, "COM8");
}

// Letter case is ignored, accented letters included, but a missing accent makes another name. The
// two fallbacks differ: an unknown or empty parity name gives ppEspaco, not ppNenhum, while an
// unknown or empty flow control name gives cfNenhum.
TEST(ParametrizacaoPerifericoNomes, ParityAndFlowControlNames)
{
    const std::pair<const char *, TParidadePeriferico> paridades[] = {
        {"Nenhum", ppNenhum}, {"PAR", ppPar},        {"Ímpar", ppImpar}, {"ímpar", ppImpar},
        {"marca", ppMarca},   {"impar", ppEspaco},   {"Espaço", ppEspaco}, {"", ppEspaco}};
    for (const auto &[nome, esperada] : paridades)
        EXPECT_EQ(ParidadePorNome(QString::fromUtf8(nome)), esperada) << nome;

    const std::pair<const char *, TControleFluxo> fluxos[] = {
        {"nenhum", cfNenhum}, {"Hardware", cfHardware}, {"SOFTWARE", cfSoftware}, {"XON/XOFF", cfNenhum}, {"", cfNenhum}};
    for (const auto &[nome, esperado] : fluxos)
        EXPECT_EQ(ControleFluxoPorNome(QString::fromUtf8(nome)), esperado) << nome;
}

} // namespace
