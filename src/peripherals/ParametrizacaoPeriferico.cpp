/*
 * Loads a station's peripheral settings from the ERP with one query and copies them into a
 * TParametrizacaoPeriferico. The column lists decide where a setting comes from: scale item,
 * station or scale model, some with a fallback. montaComando turns them into the SELECT,
 * CarregaParametrizacaoPeriferico binds and opens it, and three readers fill the record from the
 * same row. A column that a reader asks for must therefore also be selected, under the same name.
 * The name converters at the end turn stored texts into port names, parity and flow control.
 */
#include "peripherals/ParametrizacaoPeriferico.h"

#include "db/Query.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Scale settings that the item overrides when it has a value of its own.
const QStringList colunasItemOuEstacao = {
    "ARMAZENA_BUFFER", "BITS_DADOS", "BITS_PARADA", "BITS_SEGUNDOS", "CARACTER_ESTAB", "CARACTER_ZERADA",
    "CASAS_DECIMAIS_ARREDONDA_PESO", "CONTROLE_FLUXO", "FIM_STRING", "INICIO_STRING", "INTERVALO_PESO",
    "MASCARA_STRING_PESO", "NUMERO_DECIMAIS", "PARIDADE", "PORTA", "POSICOES_ESTAB", "POSICOES_PESO",
    "QUANTIDADE_VERIFICACAO_PESO", "SLEEP", "TAMANHO_STRING", "UTILIZA_ESTABILIZACAO_BALANCA",
    "VARIACAO_VERIFICACAO_PESO"};

// Settings that only the item holds, else the scale model.
const QStringList colunasItemOuModelo = {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM", "TAMANHO_SEQ_PESAGEM"};

// Taken from the item alone, with no fallback: these columns are NULL when the station has no item
// row.
const QStringList colunasItem = {"COMANDO_LEITURA_BALANCA", "PROTOCOLO_CAPTURA_PESO", "COMUNICACAO",
                                 "ID_PARAMETRO_BALANCA_ITEM", "DETECTAR_PORTA_SERIAL", "IP", "IP_PORTA"};

// Taken from the station row alone, so they don't depend on which scale item was asked for.
const QStringList colunasEstacao = {
    "UTILIZA_ESTABILIZACAO_BALANCAO", "PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR", "STRING_FIM_LEITOR",
    "BITS_SEGUNDOS_LEITOR", "BITS_DADOS_LEITOR", "BITS_PARADA_LEITOR", "PARIDADE_LEITOR", "CONTROLE_FLUXO_LEITOR",
    "ENVIAR_FEEDBACK_LEITOR_SERIAL", "ATIVA_LEITOR_2", "PORTA_LEITOR_2", "TIPO_LEITOR_2", "STRING_INICIO_LEITOR_2",
    "STRING_FIM_LEITOR_2", "BITS_SEGUNDOS_LEITOR_2", "BITS_DADOS_LEITOR_2", "BITS_PARADA_LEITOR_2",
    "PARIDADE_LEITOR_2", "CONTROLE_FLUXO_LEITOR_2", "ENV_FEEDBACK_LEITOR_SERIAL_2", "PORTA_LEITOR_PH",
    "TIPO_LEITOR_PH", "BITS_SEGUNDOS_LEITOR_PH", "BITS_DADOS_LEITOR_PH", "BITS_PARADA_LEITOR_PH",
    "PARIDADE_LEITOR_PH", "CONTROLE_FLUXO_LEITOR_PH", "UTILIZA_LEITOR_PH", "STRING_INICIO_LEITOR_PH",
    "STRING_FIM_LEITOR_PH", "TAMANHO_MEDICAO_PH", "POSICAO_INICIO_MEDICAO_PH", "NUMERO_DECIMAIS_MEDICAO_PH",
    "USA_SPOOL_IMPRESSAO_ETIQUETA", "TERMINAL_SEM_PORTA_SERIAL", "UTILIZA_RFID", "EQUIP_CLAS_CONFIRMACAO_AUTO",
    "EQUIP_CLAS_CARC_INI_STR", "EQUIP_CLAS_CARC_FIM_STR", "EQUIP_CLAS_PORTA", "EQUIP_CLAS_BITS_SEGUNDOS",
    "EQUIP_CLAS_BITS_DADOS", "EQUIP_CLAS_BITS_PARADA", "EQUIP_CLAS_PARIDADE", "EQUIP_CLAS_CONTROLE_FLUXO",
    "EQUIP_CLAS_INICIO_TOUCINHO", "EQUIP_CLAS_TAMANHO_TOUCINHO", "EQUIP_CLAS_INICIO_LOMBO",
    "EQUIP_CLAS_TAMANHO_LOMBO", "EQUIP_CLAS_INICIO_PCM", "EQUIP_CLAS_TAMANHO_PCM", "TROCAR_PROD_BALANCA_ZERADA",
    "PORTA_IMPRESSORA_1", "PORTA_IMPRESSORA_2", "TERMINAL_DIF", "ID_PARAMETRO_BALANCA", "EQUIP_CLAS_UTILIZA",
    "TAMANHO_STRING_LEITOR_PH", "TAMANHO_STRING_LEITOR_2"};

// Builds the SELECT from the column lists. Both forms of the item filter contain the same three
// placeholders, so the caller binds them without looking at the case.
void montaComando(Query &q, qint32 itemBalanca)
{
    q.add("/*ROTINASBALANCA*/");
    q.add("SELECT");
    QStringList colunas;
    for (const QString &c : colunasItemOuEstacao)
        colunas << QStringLiteral("NVL(PBI.%1, P.%1) %1").arg(c);
    // These three need their own fallbacks: the model name falls back to the station's BALANCA
    // column, the routine to 'G' and the buffer size to 0.
    colunas << "NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA"
            << "NVL(B.ROTINA, 'G') ROTINA"
            << "NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER";
    // The fallback here is the scale model; without an item there is no model either, as B is
    // joined through PBI.
    for (const QString &c : colunasItemOuModelo)
        colunas << QStringLiteral("NVL(PBI.%1, B.%1) %1").arg(c);
    for (const QString &c : colunasItem)
        colunas << QStringLiteral("PBI.%1").arg(c);
    for (const QString &c : colunasEstacao)
        colunas << QStringLiteral("P.%1").arg(c);
    q.add("  " + colunas.join(",\n  "));
    q.add("FROM XERMA_PCP.PARAMETRO_BALANCA P");
    // Outer joins keep the station's row when it has no scale item, so its readers and other
    // equipment still load.
    q.add("LEFT OUTER JOIN XERMA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA");
    q.add("LEFT OUTER JOIN XERMA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA");
    q.add("WHERE P.ESTACAO = :NOME_ESTACAO");
    q.add("  AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    if (itemBalanca != 0) {
        // A specific item filters on PBI, which also removes the row of a station without that
        // item; the caller then gets a record with Parametrizado false.
        q.add("  AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    } else {
        // A NULL PADRAO counts as default. This also lets through the row of a station without
        // items, where all PBI columns are NULL.
        q.add("  AND NVL(PBI.PADRAO, 1) = 1");
        // True for the bound 0; it filters nothing and is there so that ITEM_BALANCA exists as a
        // placeholder in this form too.
        q.add("  AND :ITEM_BALANCA = :ITEM_BALANCA");
    }
}

QString texto(const Query &q, const char *coluna) { return q.field(coluna).toString(); }
QString maiusculas(const Query &q, const char *coluna) { return texto(q, coluna).toUpper(); }
// A port name: "COMn" upper-cased; a device path or name kept as stored (Linux names are
// case-sensitive: /dev/ttyUSB0 is not /DEV/TTYUSB0).
QString nomePorta(const Query &q, const char *coluna) { return NomePortaParametrizada(texto(q, coluna)); }
qint32 inteiro(const Query &q, const char *coluna) { return q.field(coluna).toInt(); }
qint16 curto(const Query &q, const char *coluna) { return static_cast<qint16>(q.field(coluna).toInt()); }
double real(const Query &q, const char *coluna) { return q.field(coluna).toDouble(); }
// Only the value 1 means on; 2 or -1 would read as off.
bool ligado(const Query &q, const char *coluna) { return q.field(coluna).toInt() == 1; }
// Empty text gives an empty string, not a blank character.
QString primeiroCaracter(const Query &q, const char *coluna) { return texto(q, coluna).left(1); }
TParidadePeriferico paridade(const Query &q, const char *coluna) { return ParidadePorNome(texto(q, coluna)); }
TControleFluxo fluxo(const Query &q, const char *coluna) { return ControleFluxoPorNome(texto(q, coluna)); }

// A key stays the integer 0 while unset; a value is held as a real number.
Variant chave(const Query &q, const char *coluna)
{
    const Variant valor = q.field(coluna);
    // GravaPortaSerialBalanca later binds the item's key as a real number, which both forms
    // convert to.
    return valor.isEmptyOrNull() ? Variant(0) : Variant(valor.toDouble());
}

// Copies the scale's settings. Fallbacks between item, station and model were already resolved in
// the SQL, so nothing here needs to know which one supplied a value.
void leBalanca(const Query &q, TParametrizacaoPeriferico &r)
{
    r.ArmazenaBuffer = ligado(q, "ARMAZENA_BUFFER");
    // Model and routine are upper-cased, so code comparing them needs to test upper-case names
    // only.
    r.Balanca = maiusculas(q, "NOME_MODELO_BALANCA");
    r.TipoRotinaBalanca = maiusculas(q, "ROTINA");
    // DetectaPortaSerialBalanca compares this name exactly with "COM1" to "COM20", so it depends
    // on the upper-casing done here.
    r.PortaComunicacao = nomePorta(q, "PORTA");
    r.TempoEspera = inteiro(q, "SLEEP");
    r.CaracterEstab = primeiroCaracter(q, "CARACTER_ESTAB");
    r.CaracterOsc = primeiroCaracter(q, "CARACTER_ZERADA");
    r.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    r.TamanhoString = inteiro(q, "TAMANHO_STRING");
    r.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    // The scale's start and stop are held as numbers, unlike those of the readers, which are held
    // as text.
    r.CaracterInicio = inteiro(q, "INICIO_STRING");
    r.CaracterFim = inteiro(q, "FIM_STRING");
    r.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = inteiro(q, "VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    r.BitsDados = inteiro(q, "BITS_DADOS");
    // Read as a real number so that 1.5 stop bits survives.
    r.BitsParada = real(q, "BITS_PARADA");
    r.Paridade = paridade(q, "PARIDADE");
    r.ControleFluxo = fluxo(q, "CONTROLE_FLUXO");
    r.IntervaloPeso = inteiro(q, "INTERVALO_PESO");
    r.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");
    r.ComandoLeituraPrix = curto(q, "COMANDO_LEITURA_BALANCA");
    // One column feeds both this field and protocoloCapturaPeso, so they are equal after loading.
    r.protocoloBalancaPrix = curto(q, "PROTOCOLO_CAPTURA_PESO");
    r.protocoloCapturaPeso = curto(q, "PROTOCOLO_CAPTURA_PESO");
    r.balancaComunicacao = texto(q, "COMUNICACAO");
    r.balancaIP = texto(q, "IP");
    r.balancaIpPorta = curto(q, "IP_PORTA");
    // Detection runs only when this is exactly 1.
    r.detectar_porta_serial = curto(q, "DETECTAR_PORTA_SERIAL");
    r.id_parametro_balanca_item = chave(q, "ID_PARAMETRO_BALANCA_ITEM");
    // Selected from the station row, so it is set even when the item's key stays 0.
    r.id_parametro_balanca = chave(q, "ID_PARAMETRO_BALANCA");
}

// Copies the settings of the three readers: first, second and PH. They are copied whether or not
// the reader is switched on; the flags AtivaLeitor2 and TerminalPossuiLeitorPH are just carried
// along for the caller to check.
void leLeitores(const Query &q, TParametrizacaoPeriferico &r)
{
    r.PortaComunicacaoLeitor = nomePorta(q, "PORTA_LEITOR");
    r.TipoLeitor = texto(q, "TIPO_LEITOR");
    r.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
    r.ParidadeLeitor = paridade(q, "PARIDADE_LEITOR");
    r.ControleFluxoLeitor = fluxo(q, "CONTROLE_FLUXO_LEITOR");
    r.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");

    r.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = nomePorta(q, "PORTA_LEITOR_2");
    r.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = paridade(q, "PARIDADE_LEITOR_2");
    r.ControleFluxoLeitor2 = fluxo(q, "CONTROLE_FLUXO_LEITOR_2");
    // The column begins with ENV here, not ENVIAR as for the first reader, so its name can't be
    // formed by appending _2.
    r.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");

    r.PortaComunicacaoLeitorPH = nomePorta(q, "PORTA_LEITOR_PH");
    r.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = paridade(q, "PARIDADE_LEITOR_PH");
    r.ControleFluxoLeitorPH = fluxo(q, "CONTROLE_FLUXO_LEITOR_PH");
    r.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");
}

// Copies what belongs neither to the scale nor to the readers: label spooling, RFID, the
// EQUIP_CLAS equipment, printer ports and a few station flags.
void leOutrosEquipamentos(const Query &q, TParametrizacaoPeriferico &r)
{
    r.UsaSpoolImpressaoEtiqueta = ligado(q, "USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    r.utilizaRFID = inteiro(q, "UTILIZA_RFID");

    r.EquipClasConfirmacaoAuto = ligado(q, "EQUIP_CLAS_CONFIRMACAO_AUTO");
    r.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    r.EquipClasPortaComunicacao = nomePorta(q, "EQUIP_CLAS_PORTA");
    r.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    r.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    r.EquipClasBitsParada = inteiro(q, "EQUIP_CLAS_BITS_PARADA");
    r.EquipClasParidade = paridade(q, "EQUIP_CLAS_PARIDADE");
    r.EquipClasControleFluxo = fluxo(q, "EQUIP_CLAS_CONTROLE_FLUXO");
    // Start and length columns come in pairs, one pair for each of three measures; the PCM pair
    // fills the CarneMagra fields.
    r.PosicaoInicialToucinho = curto(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = curto(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = curto(q, "EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = curto(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = curto(q, "EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = curto(q, "EQUIP_CLAS_TAMANHO_PCM");

    r.trocarProdBalancaZerada = curto(q, "TROCAR_PROD_BALANCA_ZERADA");
    // Printer ports are kept as stored, without the upper-casing that the serial port names get.
    r.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    r.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");
    r.terminalDIF = curto(q, "TERMINAL_DIF");
}

} // namespace

QString NomePortaParametrizada(const QString &nome)
{
    // Anchored at both ends, so only a whole "com" plus digits matches: "com3" becomes "COM3",
    // while "COM" and "/dev/ttyUSB0" come back unchanged. Being static, the expression is built
    // once.
    static const QRegularExpression nomeCom(QStringLiteral("^com[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    return nomeCom.match(nome).hasMatch() ? nome.toUpper() : nome;
}

TParidadePeriferico ParidadePorNome(const QString &nome)
{
    // toUpper also raises accented letters, so "Ímpar" matches "ÍMPAR". The accent itself matters:
    // "Impar" matches nothing and ends up as ppEspaco.
    const QString n = nome.toUpper();
    if (n == QStringLiteral("NENHUM"))
        return ppNenhum;
    if (n == QStringLiteral("PAR"))
        return ppPar;
    if (n == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (n == QStringLiteral("MARCA"))
        return ppMarca;
    // An empty name lands here too, so a loaded record can hold ppEspaco although the field's
    // default is ppNenhum.
    return ppEspaco;
}

TControleFluxo ControleFluxoPorNome(const QString &nome)
{
    // Spaces are not trimmed, so "Hardware " with a trailing blank gives cfNenhum.
    const QString n = nome.toUpper();
    if (n == QStringLiteral("HARDWARE"))
        return cfHardware;
    if (n == QStringLiteral("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

// The order is fixed: build the SQL, bind its placeholders, open, then read. The readers only look
// at fields of the open query and never move it, so a single row supplies the whole record.
TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(qint32 codigoEmpresa, const QString &nomeEstacao,
                                                          qint32 itemBalanca)
{
    TParametrizacaoPeriferico r;
    Query q;
    montaComando(q, itemBalanca);
    q.bindText("NOME_ESTACAO", nomeEstacao);
    q.bindInteger("CODIGO_EMPRESA", codigoEmpresa);
    q.bindInteger("ITEM_BALANCA", itemBalanca);
    q.open();
    if (q.isEmpty())
        return r;
    // Set only once a row exists, which lets callers tell a station whose settings are all zero
    // from one that has no parameters.
    r.Parametrizado = true;
    leBalanca(q, r);
    leLeitores(q, r);
    leOutrosEquipamentos(q, r);
    return r;
}
