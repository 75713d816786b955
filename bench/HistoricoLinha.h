#pragma once

class ErpTestDatabase;

// Boxes the demo Torfresma line (3) produced on the 30 days before (pre-label, lot entry and
// success row each), so that a run meets tables of a plant in use, vacuumed, with their
// statistics. Nothing for 0.
void preencheHistoricoLinha3(ErpTestDatabase &banco, int caixas);
