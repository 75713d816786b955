#include "statistics/EstatisticasDia.h"

#include "db/Query.h"
#include "statistics/EstatisticasSql.h"

#include <algorithm>
#include <map>

namespace {

struct RegistroMinuto {
    int minuto = 0;
    QChar situacao;
    int codigo = 0;
    QString mensagem;
    int caixas = 0;
    double pesoLiquido = 0;
};

std::vector<RegistroMinuto> registrosLidos(Query &q)
{
    std::vector<RegistroMinuto> registros;
    for (q.first(); !q.eof(); q.next()) {
        RegistroMinuto r;
        r.minuto = minutoDoDia(q.field(QStringLiteral("minuto")).toString());
        const QString situacao = q.field(QStringLiteral("situacao")).toString();
        r.situacao = situacao.isEmpty() ? QLatin1Char('O') : situacao.at(0);
        bool ok = false;
        r.codigo = q.field(QStringLiteral("codigo")).toString().toInt(&ok);
        if (!ok)
            r.codigo = 0;
        r.mensagem = q.field(QStringLiteral("mensagem")).toString();
        r.caixas = q.field(QStringLiteral("caixas")).toInt();
        r.pesoLiquido = q.field(QStringLiteral("peso_liquido")).toDouble();
        // A message with "ERROR" and no number after it carries no code, as in the grid.
        if (r.situacao == QLatin1Char('R') && r.codigo == 0)
            r.situacao = QLatin1Char('O');
        if (r.minuto >= 0)
            registros.push_back(r);
    }
    return registros;
}

void contaPorHora(EstatisticasDia &e, const std::vector<RegistroMinuto> &registros)
{
    e.porHora.resize(24);
    for (int h = 0; h < 24; ++h)
        e.porHora[std::size_t(h)].minutoInicio = (e.dia.minutoInicio + h * 60) % DiaProducao::minutosDia;
    for (const RegistroMinuto &r : registros) {
        CaixasHora &hora = e.porHora[std::size_t(e.dia.horaDoDia(r.minuto))];
        if (r.situacao == QLatin1Char('P')) {
            hora.produzidas += r.caixas;
            e.produzidas += r.caixas;
            e.pesoLiquido += r.pesoLiquido;
        } else if (r.situacao == QLatin1Char('R')) {
            hora.recusadas += r.caixas;
            e.recusadas += r.caixas;
        }
    }
}

void contaRecusas(EstatisticasDia &e, const std::vector<RegistroMinuto> &registros)
{
    std::map<int, RecusasCodigo> porCodigo;
    for (const RegistroMinuto &r : registros) {
        if (r.situacao != QLatin1Char('R'))
            continue;
        RecusasCodigo &c = porCodigo[r.codigo];
        c.codigo = r.codigo;
        if (c.mensagem.isEmpty() || r.mensagem < c.mensagem)
            c.mensagem = r.mensagem;
        c.caixas += r.caixas;
    }
    for (auto &[codigo, c] : porCodigo) {
        c.participacao = e.recusadas > 0 ? double(c.caixas) / e.recusadas : 0;
        e.recusas.push_back(c);
    }
    std::stable_sort(e.recusas.begin(), e.recusas.end(),
                     [](const RecusasCodigo &a, const RecusasCodigo &b) { return a.caixas > b.caixas; });
}

void totalizaTurnos(EstatisticasDia &e, Query &q, const std::vector<RegistroMinuto> &registros)
{
    std::vector<int> inicios;
    std::vector<int> fins;
    for (q.first(); !q.eof(); q.next()) {
        TotalTurno t;
        t.descricao = q.field(QStringLiteral("descricao")).toString();
        t.horaInicio = q.field(QStringLiteral("hora_inicio")).toString().trimmed();
        t.horaFim = q.field(QStringLiteral("hora_fim")).toString().trimmed();
        const int inicio = minutoDoDia(t.horaInicio);
        const int fim = minutoDoDia(t.horaFim);
        if (inicio < 0 || fim < 0)
            continue;
        e.turnos.push_back(t);
        inicios.push_back(inicio);
        fins.push_back(fim);
    }
    TotalTurno fora;
    fora.descricao = QString::fromUtf8(LeituraEstatisticas::textoForaDosTurnos);
    TotalTurno dia;
    dia.descricao = QString::fromUtf8(LeituraEstatisticas::textoTotalDia);
    const auto soma = [](TotalTurno &t, const RegistroMinuto &r) {
        if (r.situacao == QLatin1Char('P')) {
            t.caixas += r.caixas;
            t.pesoLiquido += r.pesoLiquido;
        } else if (r.situacao == QLatin1Char('R')) {
            t.recusadas += r.caixas;
        }
    };
    for (const RegistroMinuto &r : registros) {
        bool emTurno = false;
        for (std::size_t i = 0; i < inicios.size(); ++i) {
            if (minutoNoTurno(r.minuto, inicios[i], fins[i])) {
                soma(e.turnos[i], r);
                emTurno = true;
            }
        }
        if (!emTurno)
            soma(fora, r);
        soma(dia, r);
    }
    if (!inicios.empty() && fora.caixas + fora.recusadas > 0)
        e.turnos.push_back(fora);
    e.turnos.push_back(dia);
}

void contaPesos(EstatisticasDia &e, Query &q)
{
    struct Produto {
        PesoProduto peso;
        std::vector<PesoContado> pesos;
        bool temLimites = false;
        ExcedenteProduto excedente;
    };
    std::vector<Produto> produtos;
    std::map<QString, std::size_t> indice;
    for (q.first(); !q.eof(); q.next()) {
        const QString codigo = q.field(QStringLiteral("codigo_produto")).toString();
        auto [posicao, novo] = indice.try_emplace(codigo, produtos.size());
        if (novo) {
            produtos.emplace_back();
            Produto &p = produtos.back();
            p.peso.codigoProduto = p.excedente.codigoProduto = codigo;
            p.peso.descricao = p.excedente.descricao = q.field(QStringLiteral("descricao")).toString();
            p.peso.pesoPadrao = q.field(QStringLiteral("peso_padrao")).toInt() == 1;
        }
        Produto &p = produtos[posicao->second];
        const LimitesPeso limites = limitesDoItem(
            p.peso.pesoPadrao, q.field(QStringLiteral("peso_bruto")).toDouble(),
            q.field(QStringLiteral("peso_liquido_produto")).toDouble(), q.field(QStringLiteral("variacao_minima")).toDouble(),
            q.field(QStringLiteral("variacao_maxima")).toDouble(), q.field(QStringLiteral("limite_minimo_peso")).toDouble(),
            q.field(QStringLiteral("limite_maximo_peso")).toDouble());
        // Items of one product with other limits: the widest window of them.
        if (!p.temLimites) {
            p.peso.limites = limites;
            p.temLimites = true;
        } else {
            p.peso.limites.minimo = std::min(p.peso.limites.minimo, limites.minimo);
            p.peso.limites.maximo = std::max(p.peso.limites.maximo, limites.maximo);
        }
        const int caixas = q.field(QStringLiteral("caixas")).toInt();
        p.pesos.push_back({q.field(QStringLiteral("peso_pesado")).toDouble(), caixas});
        p.peso.caixas += caixas;
        p.excedente.caixas += q.field(QStringLiteral("caixas_padrao")).toInt();
        p.excedente.excedente += q.field(QStringLiteral("excedente")).toDouble();
    }
    for (Produto &p : produtos) {
        p.peso.classes = classesDePeso(p.pesos, p.peso.limites);
        e.pesos.push_back(p.peso);
        if (p.excedente.caixas > 0)
            e.excedentes.push_back(p.excedente);
    }
}

} // namespace

LeituraEstatisticas::LeituraEstatisticas(const QString &alias) : alias_(alias) {}

QString LeituraEstatisticas::horaInicioDia(double codigoEmpresa)
{
    if (codigoEmpresa != empresaLida_) {
        Query q(alias_, EstatisticasSql::horaInicioDia());
        q.bindReal(QStringLiteral("codigo_empresa"), codigoEmpresa);
        q.open();
        horaInicio_ = q.isEmpty() ? QString() : q.field(QStringLiteral("hora_inicio_dia")).toString();
        empresaLida_ = codigoEmpresa;
    }
    return horaInicio_;
}

EstatisticasDia LeituraEstatisticas::le(const FiltroEstatisticas &filtro)
{
    EstatisticasDia e;
    e.filtro = filtro;
    e.dia = DiaProducao::de(filtro.dia, horaInicioDia(filtro.codigoEmpresa));

    Query registros(alias_, EstatisticasSql::registrosPorMinuto());
    Query pesos(alias_, EstatisticasSql::caixasPorPeso());
    for (Query *q : {&registros, &pesos}) {
        q->bindDateTime(QStringLiteral("inicio"), e.dia.inicio);
        q->bindDateTime(QStringLiteral("fim"), e.dia.fim);
        q->bindReal(QStringLiteral("id_linha_producao"), filtro.idLinhaProducao);
    }
    Query turnos(alias_, EstatisticasSql::turnos());
    turnos.bindReal(QStringLiteral("id_linha_producao"), filtro.idLinhaProducao);
    Query::openTogether({registros, pesos, turnos});

    const std::vector<RegistroMinuto> lidos = registrosLidos(registros);
    contaPorHora(e, lidos);
    contaRecusas(e, lidos);
    totalizaTurnos(e, turnos, lidos);
    contaPesos(e, pesos);
    return e;
}
