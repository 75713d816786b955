#pragma once

#include <QString>

#include <functional>

// How a checked item stands.
enum class SituacaoItem { Ok, Aviso, Falha };

// One checked item: its status, what it is and a plain hint for the plant's IT staff.
struct ItemVerificado {
    SituacaoItem situacao;
    QString item;
    QString dica;
};

// Checks what this station needs to run its lines, on the library's connection (adopted from
// the host's handle first): the role password setting, the database and its clock, then for the
// station and each line of the window's line list the peripheral parameters, the serial ports,
// the label printer, the line controller's address and the tag server. Each item is handed over
// as it is checked. No secret reaches a hint.
void VerificaEstacao(void *handleHospedeiro, const std::function<void(const ItemVerificado &)> &relata);
