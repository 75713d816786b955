#pragma once

#include "core/Variant.h"

#include <QString>

#include <optional>

// The chosen production order item and the item and product columns that the later steps and
// the box label read (Q_DetalhesProduto and the order queries).
struct ItemOrdemCaixa {
    double id_tabela_pcp = 0;          // the chosen order (the ORDEM_PRODUCAO parameter)
    double id_item_tabela_pcp = 0;     // the chosen item
    Variant id_ordem_venda = Variant(Variant::null);   // the item's sales order; null when none
    double qtd_minima_pecas = 0;
    double qtd_maxima_pecas = 0;
    double limite_minimo_peso = 0;
    double limite_maximo_peso = 0;
    QString tipo_unidade_medida;       // 'U' when the item has none
    Variant data_abate = Variant(Variant::null);       // the item's own slaughter date
    double dias_congelamento = 0;
    QString sexo;
    double quantidade_produzir = 0;    // with the item's tolerance
    double sequencial_produto = 0;     // the product's keys
    QString codigo_produto;
    bool encontrado = false;           // Q_DetalhesProduto returned a row
    // Product columns of the weight rules.
    double peso_bruto = 0;
    double peso_liquido = 0;
    int permite_peso_padrao = 0;
    QString tipo_peso_padrao;
    double variacao_peso_padrao_minimo = 0;
    double variacao_peso_padrao_maximo = 0;
    QString tipo_classificacao;
    double tara_carretilha = 0;
    int utiliza_gancheira = 0;
    double tara_gancheira = 0;
};

// The tare of the box and its parts, kilograms.
struct TaraCaixa {
    double p_tara = 0;
    double tara_embalagem = 0;
    double peso_embalagem_externa = 0;   // recorded as the box tare (tara_caixa)
    double peso_embalagem_agregado = 0;  // plastic packaging weight when used
    double taraAgregada = 0;             // packaging weight when plastic packaging is used
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    int vUtilizaEmbalagemPlastica = 0;
};

// The process selected in the window when the box was read (Q_Processo).
struct ProcessoTela {
    double id_processo = 0;
    Variant agrupar = Variant(Variant::null);
    double possui_processo_irmao = 0;
    double codigo_almoxarifado = 0;
};

// The values of the box in hand, reset at the start of every cycle (LimpaVariaveis) except the
// language of the last item. The box steps read and fill them; the error path and the log rows
// take them as they stand.
struct ValoresCaixa {
    QString vERRO;               // the cycle's coded error; empty while the box is good

    // The reading and its fields.
    QString FRetorno;            // the box reading
    QString FCodigoProduto;
    QString FNumeroCaixa;        // the pre-label number, positions 10-19 of the reading
    QString FTemperatura;
    QString FTipoLinha;
    QString FPecas;
    QString FPeso;
    QString FPesoUN;

    // Identification.
    Variant codigo_empresa_linha = Variant(Variant::null);   // the company of the pre-label's line
    QString amostra;               // the pre-label's sample flag and collection date
    Variant data_coleta_amostra = Variant(Variant::null);

    // Line context and order.
    QString Operacao;            // process type of the box's line
    QString v_origem;            // same as Operacao
    QString Origem;              // origin code of the lot entry
    double codigo_almoxarifado = 0;
    bool producao = false;
    bool reprocessa = false;
    bool reimpressao = false;
    QString numero_op;           // the chosen production order
    double generica = 0;         // 1: the chosen order has no programmed date
    double vIdProcesso = 0;      // the chosen item's process
    double idioma_padrao = 0;
    QString FSequencialProduto;
    double parametro_lote = 0;
    QString operacao_lote;
    QString numero_lote;
    double tipo_movimento = 0;
    QString sexo;
    bool utilizaControlePC = false;
    ItemOrdemCaixa item;
    ProcessoTela processo;

    // Dates.
    Variant data_producao = Variant(Variant::null);
    Variant data_Validade = Variant(Variant::null);
    Variant data_abate = Variant(Variant::null);
    Variant data_impressa = Variant(Variant::null);
    Variant p_data = Variant(Variant::null);

    // Weights and limits (kilograms) and pieces.
    double Peso_Gravar = 0;      // gross weight, then the net weight that is recorded
    double peso_minimo = 0;
    double peso_maximo = 0;
    double peca_minima = 0;
    double peca_maxima = 0;
    double vPesoPadraoReal = 0;  // the weighed net weight when the standard weight replaced it
    double pesopadraoMinimo = 0;
    double pesopadraoMaximo = 0;
    TaraCaixa tara;

    // Production record and label.
    double vIdLoteEntrada = 0;
    QString v_especieMovimento;
    QString numeroCaixa;         // the box number of the lot entry
    double idLayoutImpressao = 0;   // the item's label layout
    bool validaPesoMinimoMaximo = false;
    bool layout_padrao = true;

    // A box refused before its order is known gets its error label in the last item's language.
    void LimpaVariaveis()
    {
        const double idioma = idioma_padrao;
        *this = ValoresCaixa();
        idioma_padrao = idioma;
    }
};

// What the worker keeps from box to box.
struct EstadoLinhaCaixa {
    int vLinhaProducao = 0;        // the line of the last identified pre-label (0: none)
    int vImprimiEtiquetaErro = 0;  // 1: an error label is printed for a failed box
    int vLimite = 0;               // the serial weighing window, milliseconds
    QString codigo_fabrica;        // factory code of the line of the last identified pre-label
    Variant utiliza_rendimento;    // configuration "utiliza_rendimento", read once (empty: not yet)
    double codigo_almoxarifado_op = 0;   // storage location of the previous box's order row
    // The station's label printer port as read for a line when no peripheral parameters are
    // loaded (lines with a controller): read once per run and line, like the loaded ones.
    struct PortaImpressoraLida {
        int linha = 0;
        QString porta;
    };
    std::optional<PortaImpressoraLida> portaImpressoraLida;
};
