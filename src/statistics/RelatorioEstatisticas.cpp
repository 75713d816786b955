#include "statistics/RelatorioEstatisticas.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Points of the layout: A4 is 595 x 842, the printable width 538 between margins of 28.5.
constexpr double margem = 10 * Report::pointsPerMillimetre;
const double largura = QPageSize(QPageSize::A4).size(QPageSize::Point).width() - 2 * margem;
constexpr double alturaTitulo = 18;
constexpr double alturaGrafico = 230;
constexpr double alturaLinha = 12;
constexpr double espaco = 10;
// The chart is laid out on a canvas larger than its place on paper, so that its texts print small.
constexpr double escalaGrafico = 1.6;

// Draws one section of the report: its title, its chart, its table.
class ElementoSecao : public ReportElement {
public:
    ElementoSecao(const RelatorioEstatisticas &relatorio, const CorDoCodigo &cor)
        : ReportElement(QRectF(0, 0, largura, 0)), relatorio_(relatorio), cor_(cor)
    {
    }

    double heightFor(const ReportContext &context) const override
    {
        const RelatorioEstatisticas::Secao *secao = secaoDe(context);
        if (!secao)
            return 0;
        double altura = alturaTitulo + espaco;
        if (secao->cena)
            altura += alturaGrafico + espaco;
        if (secao->tabela)
            altura += alturaLinha * double(1 + std::max<std::size_t>(1, secao->tabela->linhas.size())) + espaco;
        return altura;
    }

    void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const override
    {
        const RelatorioEstatisticas::Secao *secao = secaoDe(context);
        if (!secao)
            return;
        double y = area.top();
        painter.setFont(reportFont(11, true));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y, area.width(), alturaTitulo), Qt::AlignLeft | Qt::AlignVCenter, secao->titulo);
        y += alturaTitulo;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        y += espaco / 2;
        if (secao->cena) {
            const QRectF alvo(area.left(), y, area.width(), alturaGrafico);
            secao->cena->render(&painter, alvo, secao->cena->sceneRect(), Qt::KeepAspectRatio);
            y += alturaGrafico + espaco;
        }
        if (secao->tabela)
            desenhaTabela(painter, *secao->tabela, QPointF(area.left(), y), area.width());
    }

private:
    const RelatorioEstatisticas::Secao *secaoDe(const ReportContext &context) const
    {
        const int i = context.field(QStringLiteral("SECAO")).toInt();
        if (context.record < 0 || i < 0 || std::size_t(i) >= relatorio_.secoes().size())
            return nullptr;
        return &relatorio_.secoes()[std::size_t(i)];
    }

    void desenhaTabela(QPainter &painter, const TabelaEstatisticas &tabela, QPointF origem, double larguraTabela) const
    {
        double soma = 0;
        for (double l : tabela.larguras)
            soma += l;
        std::vector<double> colunas;
        for (double l : tabela.larguras)
            colunas.push_back(larguraTabela * l / soma);
        const auto linha = [&](const QStringList &textos, double y, bool negrito, const QColor &fundo) {
            if (fundo.isValid())
                painter.fillRect(QRectF(origem.x(), y, larguraTabela, alturaLinha), fundo);
            painter.setFont(reportFont(8, negrito));
            double x = origem.x();
            for (qsizetype c = 0; c < textos.size() && std::size_t(c) < colunas.size(); ++c) {
                const double w = colunas[std::size_t(c)];
                const Qt::Alignment alinhamento = c == 0 || c == 1 ? Qt::AlignLeft : Qt::AlignRight;
                const QRectF celula(x + 2, y, w - 4, alturaLinha);
                painter.drawText(celula, int(alinhamento | Qt::AlignVCenter),
                                 QFontMetricsF(painter.font()).elidedText(textos[c], Qt::ElideRight, celula.width()));
                x += w;
            }
        };
        double y = origem.y();
        linha(tabela.colunas, y, true, QColor(230, 230, 230));
        y += alturaLinha;
        if (tabela.linhas.empty()) {
            painter.setFont(reportFont(8));
            painter.drawText(QRectF(origem.x() + 2, y, larguraTabela, alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Nenhum registro"));
            return;
        }
        for (std::size_t i = 0; i < tabela.linhas.size(); ++i) {
            const int codigo = i < tabela.codigos.size() ? tabela.codigos[i] : 0;
            linha(tabela.linhas[i], y, false, codigo != 0 && cor_ ? cor_(codigo) : QColor());
            y += alturaLinha;
        }
    }

    const RelatorioEstatisticas &relatorio_;
    const CorDoCodigo &cor_;
};

} // namespace

const QString RelatorioEstatisticas::titulo = QStringLiteral("Estatísticas da Linha de Produção");

RelatorioEstatisticas::RelatorioEstatisticas()
{
    relatorio.name = titulo;
    relatorio.pageSize = QPageSize(QPageSize::A4);
    relatorio.margins = QMarginsF(margem, margem, margem, margem);
    montaCabecalho();
    relatorio.detail.height = 0;
    relatorio.detail.add<ElementoSecao>(*this, cor_);
    montaRodape();
}

RelatorioEstatisticas::~RelatorioEstatisticas() = default;

void RelatorioEstatisticas::montaCabecalho()
{
    ReportBand &cabecalho = relatorio.header;
    cabecalho.height = 62;
    cabecalho.add<ReportText>(QRectF(0, 0, largura, 24), ReportText::fixed(titulo), reportFont(16, true),
                              Qt::AlignHCenter | Qt::AlignVCenter);
    periodo_ = cabecalho.add<ReportText>(QRectF(0, 26, largura, 14), ReportText::fixed({}), reportFont(9));
    resumo_ = cabecalho.add<ReportText>(QRectF(0, 40, largura, 14), ReportText::fixed({}), reportFont(9, true));
    cabecalho.add<ReportLine>(QRectF(0, 58, largura, 0));
}

void RelatorioEstatisticas::montaRodape()
{
    ReportBand &rodape = relatorio.footer;
    rodape.height = 20;
    rodape.add<ReportLine>(QRectF(0, 2, largura, 0));
    rodape.add<ReportText>(QRectF(0, 4, largura / 2, 14), ReportText::pageOfCount(), reportFont(8));
    rodape.add<ReportText>(QRectF(largura / 2, 4, largura / 2, 14), ReportText::dateTime(), reportFont(8),
                           Qt::AlignRight | Qt::AlignVCenter);
}

void RelatorioEstatisticas::adiciona(QString tituloSecao, QChart *grafico, std::optional<TabelaEstatisticas> tabela)
{
    Secao secao;
    secao.titulo = std::move(tituloSecao);
    if (grafico) {
        secao.cena = std::make_unique<QGraphicsScene>();
        grafico->resize(largura * escalaGrafico, alturaGrafico * escalaGrafico);
        secao.cena->addItem(grafico);
        secao.cena->setSceneRect(QRectF(QPointF(0, 0), grafico->size()));
    }
    secao.tabela = std::move(tabela);
    secoes_.push_back(std::move(secao));
}

void RelatorioEstatisticas::monta(const EstatisticasDia &e, const CorDoCodigo &cor)
{
    cor_ = cor;
    secoes_.clear();
    periodo_->setText(TabelasEstatisticas::periodo(e));
    resumo_->setText(TabelasEstatisticas::resumo(e));

    adiciona(QStringLiteral("Caixas produzidas e recusadas por hora"), GraficosEstatisticas::caixasPorHora(e), std::nullopt);
    adiciona(QStringLiteral("Recusas por código de erro"), e.recusas.empty() ? nullptr : GraficosEstatisticas::recusasPorCodigo(e, cor),
             TabelasEstatisticas::recusas(e));
    for (const PesoProduto &p : e.pesos)
        adiciona(QStringLiteral("Peso líquido: %1 - %2").arg(p.codigoProduto, p.descricao),
                 GraficosEstatisticas::pesoDoProduto(p), std::nullopt);
    adiciona(QStringLiteral("Excedente sobre o peso padrão"), nullptr, TabelasEstatisticas::excedentes(e));
    adiciona(QStringLiteral("Totais por turno"), nullptr, TabelasEstatisticas::turnos(e));

    std::vector<std::vector<Variant>> linhas;
    for (std::size_t i = 0; i < secoes_.size(); ++i)
        linhas.push_back({Variant(int(i))});
    relatorio.data = ReportData({QStringLiteral("SECAO")}, std::move(linhas));
}
