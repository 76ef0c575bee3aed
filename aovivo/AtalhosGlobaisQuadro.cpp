/*
 * Mirrors the board's action shortcuts as desktop-wide hotkeys through the service it owns.
 * setLigado and each board rebuild (montado) hand the current key list to definir, and an empty
 * list releases everything. A key pressed anywhere comes back through acionada and triggers the
 * matching action. Keys reported busy are warned about once each per object.
 */
#include "aovivo/AtalhosGlobaisQuadro.h"

#include <QKeySequence>
#include <QLabel>

#include "board/QuadroBotoes.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"

namespace sono::aovivo {

TAtalhosGlobaisQuadro::TAtalhosGlobaisQuadro(board::TQuadroBotoes& quadro,
                                             std::unique_ptr<hotkeys::GlobalHotkeys> teclas, QLabel* aviso,
                                             QObject* parent)
    : QObject(parent), quadro_(quadro), teclas_(std::move(teclas)), aviso_(aviso) {
  // A rebuild may change the keys, so they are taken again, but only while switched on.
  connect(&quadro_, &board::TQuadroBotoes::montado, this, [this] {
    if (ligado_) tomar();
  });
  connect(teclas_.get(), &hotkeys::GlobalHotkeys::acionada, this, &TAtalhosGlobaisQuadro::acionada);
  connect(teclas_.get(), &hotkeys::GlobalHotkeys::emUso, this, &TAtalhosGlobaisQuadro::emUso);
}

// Keys are released so they are not left held after the board is gone.
TAtalhosGlobaisQuadro::~TAtalhosGlobaisQuadro() { teclas_->definir({}); }

void TAtalhosGlobaisQuadro::setLigado(bool on) {
  ligado_ = on;
  if (on)
    tomar();
  else
    teclas_->definir({});
}

void TAtalhosGlobaisQuadro::tomar() {
  QList<QKeyCombination> teclas;
  for (int i = 0; i < quadro_.AL->count(); ++i) {
    const QKeySequence s = quadro_.AL->action(i)->shortcut();
    // Only the first key of each sequence is taken, and only if isShortCut accepts it. Actions
    // with no shortcut are skipped.
    if (!s.isEmpty() && text::isShortCut(s[0])) teclas.append(s[0]);
  }
  teclas_->definir(teclas);
}

void TAtalhosGlobaisQuadro::acionada(QKeyCombination tecla) {
  const QKeySequence s(tecla);
  for (int i = 0; i < quadro_.AL->count(); ++i) {
    QAction* a = quadro_.AL->action(i);
    // As in the window: the action runs, and with it the press.
    if (a->shortcut() == s) {
      a->trigger();
      return;
    }
  }
}

void TAtalhosGlobaisQuadro::emUso(const QList<QKeyCombination>& teclas) {
  QStringList novas;
  for (const QKeyCombination& k : teclas) {
    // avisadas_ holds the combined integer of each key, so repeated reports of the same key are
    // silent.
    if (avisadas_.contains(k.toCombined())) continue;
    avisadas_.insert(k.toCombined());
    novas << text::shortCutToText(k);
  }
  if (novas.isEmpty()) return;
  qWarning("sono.hotkeys: keys held by another program: %s", qUtf8Printable(novas.join(QStringLiteral(", "))));
  // The label is copied now because the queued message may run after the label is gone.
  const QString texto = aviso_ ? aviso_->text() : QString();
  // After the rebuild that asked for them, not inside it.
  QMetaObject::invokeMethod(
      this, [texto, novas] { dialogs::showMessage(texto + QLatin1Char(' ') + novas.join(QStringLiteral(", "))); },
      Qt::QueuedConnection);
}

}  // namespace sono::aovivo
