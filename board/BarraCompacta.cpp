/*
 * Decides how many of the top bar's registered panels switch to their compact form so that the
 * profile panel keeps kMinimoPerfil. An event filter on the bar reruns ajustar on each resize or
 * layout request. ajustar counts the margins and the other visible widgets as fixed width and
 * builds one step per panel in registration order. passosNecessarios then gives the count of
 * leading panels to compact. A separate filter shows a button's text as its tooltip while a
 * property marks it.
 */
#include "board/BarraCompacta.h"

#include <QAbstractButton>
#include <algorithm>
#include <QEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QToolTip>

namespace sono::board {

namespace {

// Property read by DicaDoTexto and set through dicaDoTexto.
const char kDicaDoTexto[] = "sonoDicaDoTexto";

// Shows a button's text as its tooltip while the property above is set.
class DicaDoTexto : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* b = qobject_cast<QAbstractButton*>(o);
    // A button's own tooltip takes precedence. Any other event, or an unmarked button, passes on
    // untouched.
    if (e->type() != QEvent::ToolTip || !b || !b->property(kDicaDoTexto).toBool() || !b->toolTip().isEmpty())
      return false;
    // '&' mnemonic markers are dropped, so "&Tocar" shows as "Tocar".
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), b->text().remove(QLatin1Char('&')), b);
    return true;
  }
};

}  // namespace

// Starts with every panel at full width and compacts them one at a time. For example, width 800,
// fixed 300, steps 200→50 and 150→40, minimum 245: occupied is 650 and 150 is left, too little.
// The first step brings occupied to 500, leaving 300, so the result is 1.
int passosNecessarios(int largura, int fixos, const QList<TPassoCompacto>& passos, int minimo) {
  int ocupado = fixos;
  for (const TPassoCompacto& p : passos) ocupado += p.larguraCompleta;
  for (int n = 0; n < passos.size(); ++n) {
    if (largura - ocupado >= minimo) return n;
    ocupado += passos[n].larguraCompacta - passos[n].larguraCompleta;
  }
  return int(passos.size());
}

TBarraCompacta::TBarraCompacta(QFrame* barra, QWidget* perfil) : QObject(barra), barra_(barra), perfil_(perfil) {
  barra->installEventFilter(this);
}

void TBarraCompacta::adicionar(QFrame* painel, int larguraCompacta, std::function<void(bool)> compactar) {
  paineis_.append({painel, {painel->minimumWidth(), larguraCompacta}, std::move(compactar), {}});
  ajustar();
}

void TBarraCompacta::adicionarVariavel(QWidget* painel, std::function<int(bool)> largura,
                                       std::function<void(bool)> compactar) {
  paineis_.append({painel, {}, std::move(compactar), std::move(largura)});
  ajustar();
}

void TBarraCompacta::dicaDoTexto(QWidget* botao, bool ligada) {
  // One filter per button; later calls only change the property.
  if (!botao->findChild<DicaDoTexto*>(QString(), Qt::FindDirectChildrenOnly))
    botao->installEventFilter(new DicaDoTexto(botao));
  botao->setProperty(kDicaDoTexto, ligada);
}

bool TBarraCompacta::eventFilter(QObject* o, QEvent* e) {
  // A panel shown or hidden in the bar (a mark) asks for a new layout.
  if (o == barra_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) ajustar();
  return QObject::eventFilter(o, e);
}

void TBarraCompacta::ajustar() {
  // Running compactar and setting widths can resize panels and bring the bar's events back here;
  // the flag stops a nested run.
  if (ajustando_ || !barra_->layout()) return;
  ajustando_ = true;
  QLayout* l = barra_->layout();
  int fixos = l->contentsMargins().left() + l->contentsMargins().right();
  QList<TPassoCompacto> passos;
  for (const Painel& p : std::as_const(paineis_)) {
    // Fixed panels use the widths recorded when they were added. A hidden variable panel counts as
    // zero, and a shown one is asked for both widths now.
    if (!p.largura)
      passos.append(p.larguras);
    else if (p.painel->isHidden())
      passos.append({0, 0});
    else
      passos.append({p.largura(false), p.largura(true)});
  }
  for (int i = 0; i < l->count(); ++i) {
    QWidget* w = l->itemAt(i)->widget();
    // Registered panels are counted through their steps, and the profile panel gets what is left.
    // Each other visible widget adds the larger of its minimum and hinted width, plus the spacing.
    if (!w || w == perfil_ || w->isHidden()) continue;
    if (std::any_of(paineis_.cbegin(), paineis_.cend(), [w](const Painel& p) { return p.painel == w; })) continue;
    fixos += qMax(w->minimumWidth(), w->sizeHint().width()) + qMax(0, l->spacing());
  }
  const int n = passosNecessarios(barra_->width(), fixos, passos, kMinimoPerfil);
  if (n != compactos_) {
    for (int i = 0; i < paineis_.size(); ++i) {
      const bool compacto = i < n;
      // Only panels whose state flips are told, so callbacks are not repeated.
      if (compacto == (i < compactos_)) continue;
      paineis_[i].compactar(compacto);
      // Variable panels size themselves; only fixed ones get their width set here.
      if (!paineis_[i].largura)
        paineis_[i].painel->setFixedWidth(compacto ? paineis_[i].larguras.larguraCompacta
                                                   : paineis_[i].larguras.larguraCompleta);
    }
    compactos_ = n;
  }
  ajustando_ = false;
}

}  // namespace sono::board
