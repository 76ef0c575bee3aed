#pragma once
// The question put to an operator whose save found the row changed on
// another terminal since the window read it: what differs, theirs beside
// the other terminal's, and whether to save theirs over it.

#include <QList>
#include <QString>

#include "platform/firebird/FbDataset.h"

class QLabel;
class QWidget;

namespace sono::editors {

struct TCampoConflito {
  QString rotulo;  // the field as the window names it
  QString meu;     // what this operator typed
  QString outro;   // what the database holds now
};

// Field `campo` of `ds`'s current row (the operator's values: the edit
// buffer, or the change waiting to be written) beside its value in `outro`
// (a row as FbDataset::currentRowInDatabase gives it; empty: gone).
TCampoConflito CampoConflito(fb::FbDataset& ds, const fb::FbRow& outro, const QString& campo, const QString& rotulo);

// The window's message texts, in the current language.
struct TTextosConflito {
  QString aviso;     // "Alterado em outro terminal"
  QString seus;      // the operator's values
  QString outro;     // the other terminal's values
  QString pergunta;  // save the operator's values over them?
};

// The window's message labels of the question, hidden: lblAlteradoEmOutroTerminal,
// lblSeusValores, lblValoresOutroTerminal and lblGravarSeusValores.
struct TRotulosConflito {
  QLabel* aviso = nullptr;
  QLabel* seus = nullptr;
  QLabel* outro = nullptr;
  QLabel* pergunta = nullptr;
  // Their texts now, in the current language.
  TTextosConflito textos() const;
};

// Makes them on `parent` (the window or one of its panels, so they are
// translated with it).
TRotulosConflito CriarRotulosConflito(QWidget* parent);

// The message: the warning, then each field that differs with both values.
QString TextoConflito(const TTextosConflito& textos, const QList<TCampoConflito>& campos);

// Asks (Yes: save the operator's values; No: take the other terminal's).
// With `semPergunta` (the row is gone from the database) only tells.
bool ManterMeusValores(const TTextosConflito& textos, const QList<TCampoConflito>& campos, bool semPergunta,
                       QWidget* parent);

}  // namespace sono::editors
