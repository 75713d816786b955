#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

class Query;
class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

// One slaughter lot of a box and the pieces of the box that came from it.
struct TLoteAbate {
    Variant idLoteAbate;
    Variant quantidadePeca;
};

// The slaughter lots of a box, in order; the label thread consumes it with its first booking.
using TListaLoteAbate = std::vector<TLoteAbate>;

// A label job: filled by the caller, copied into the label thread, which works on its own copy.
// Window objects (bars, queries, panel) belong to the window that starts the job; a job of the
// station itself passes none.
struct TEtiqueta {
    QProgressBar *BarraProgressao = nullptr;
    QStatusBar *BarraStatus = nullptr;
    Query *Q_Rastreabilidade = nullptr;
    Query *Q_Resumo = nullptr;
    Query *Q_BuscaPallet = nullptr;
    Query *Q_SaldoProducao = nullptr;
    int iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    Variant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    int qtdEtiquetas = 0;
    bool validaQtdMinima = false;
    int qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    Variant idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    int qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    DateTime dataProducao;
    DateTime dataImpressa;
    bool validarDataValidade = false;
    DateTime dataValidade;
    Variant dataAbate;
    Variant dataCongelamento;
    Variant sexo;
    int producao = 0;
    int reimpressao = 0;
    int reprocessamento = 0;
    int reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    Variant idLocalProducao;
    Variant tipoEmbalagem;
    Variant idOrdemVenda;
    Variant idTabelaPcp;
    Variant idItemTabelaPcp;
    Variant idLoteAnteriorRep;
    QString cracha;
    Variant idCarcacaPesagem;
    Variant idLoteEntrada;
    int banda = 0;
    double idLinhaProducao = 0;
    Variant codigoEmpresa;
    bool validaIdiomaProduto = false;
    Variant idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QString sqlFixaImpressao;
    Variant codigoCliente;
    Variant codigoProdutoSimilar;
    Variant sequencialProdutoSimilar;
    Variant idPallet;
    Variant idGancheira;
    qint16 atualizaLoteAbate = 0;
    QString nomeTerminal;
    // Shared so that the record stays a plain copyable value; the thread consumes and drops it.
    std::shared_ptr<TListaLoteAbate> listaLoteAbate;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    QWidget *pnlConfirmaPesagem = nullptr;
    QTimer *TimerConfirmaPesagem = nullptr;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    Query *Q_EtiquetaInterna = nullptr;
    QString rastreabilidade;
    Query *Q_ParametrosAdicionais = nullptr;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    QString dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;
    Variant idRecepcaoOrigem;
    Variant idRastreioOrigem;
};
