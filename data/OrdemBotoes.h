#pragma once
// The order of a profile's buttons when one is moved to another place of
// the board. The system's own database keeps two procedures for it; the
// sibling product's database holds only the tables and the generators, so
// there the same renumbering is done with plain statements.

#include <QList>

namespace sono::fb {
class FbDatabase;
}

namespace sono::data {

// Whether `db` holds both ordering procedures (SP_ALTERA_ORDEM_SONOPAINE
// and SP_REORDENAR_SONOPAINE). Asks the database, in its default
// transaction; raises FbError.
bool temProcedimentosOrdem(fb::FbDatabase& db);

// The board order after the button `codigo` moves to board place `lugar`
// (1 the first; past the end, the last): `codigos` in board order with
// that one taken out and put back at its new place. Unchanged when
// `codigo` is not among them or `lugar` is below 1.
QList<int> ordemAposMover(const QList<int>& codigos, int codigo, int lugar);

// Moves the button `codigo` of profile `perfil` to board place `lugar` and
// numbers the profile's buttons 1 … n in the new board order, with plain
// statements, in one transaction of its own on `db`: either all of it is
// committed or none of it. The rows are read afresh inside it, so what
// another terminal changed meanwhile is kept in its order. Raises FbError.
void moverBotaoSemProcedimentos(fb::FbDatabase& db, int perfil, int codigo, int lugar);

}  // namespace sono::data
