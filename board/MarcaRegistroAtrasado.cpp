/*
 * A warning frame for the top bar that follows any number of line writers and is visible only
 * while at least one is late. Its tooltip lists each waiting file with its problem. acompanhar
 * registers a writer and rechecks at once; atualizar reruns on every delay change and after a
 * writer is destroyed. Compact mode hides the text label and moves its text to the head of the
 * tooltip, and largura predicts the width of either mode.
 */
#include "board/MarcaRegistroAtrasado.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QStyle>

#include "platform/files/EscritorLinhas.h"

namespace sono::board {

TMarcaRegistroAtrasado::TMarcaRegistroAtrasado(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PRegistroAtrasado"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(6, 0, 6, 0);
  h->setSpacing(4);
  icone_ = new QLabel(this);
  icone_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  h->addWidget(icone_);
  LRegistroAtrasado = new QLabel(QStringLiteral("registro de exibição atrasado"), this);
  LRegistroAtrasado->setObjectName(QStringLiteral("LRegistroAtrasado"));
  h->addWidget(LRegistroAtrasado);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // Hidden until a followed writer reports a delay.
  hide();
}

void TMarcaRegistroAtrasado::acompanhar(files::TEscritorLinhas* escritor) {
  escritores_.append(escritor);
  connect(escritor, &files::TEscritorLinhas::atrasoMudou, this, &TMarcaRegistroAtrasado::atualizar);
  // Queued, so the recheck runs after the destruction has finished and skips the writer's null
  // pointer.
  connect(escritor, &QObject::destroyed, this, &TMarcaRegistroAtrasado::atualizar, Qt::QueuedConnection);
  atualizar();
}

void TMarcaRegistroAtrasado::setCompacta(bool compacta) {
  compacta_ = compacta;
  LRegistroAtrasado->setVisible(!compacta);
  atualizar();
}

int TMarcaRegistroAtrasado::largura(bool compacta) const {
  // From what it asks for now, with or without its text.
  const int agora = sizeHint().width();
  // spacing() may be -1 for the style's default, hence the clamp. E.g. hint 180, spacing 4, label
  // 130: switching from full to compact predicts 180 - 134 = 46.
  const int texto = qMax(0, layout()->spacing()) + LRegistroAtrasado->sizeHint().width();
  // Same mode as now: the current hint already is the answer.
  if (compacta == compacta_) return agora;
  return compacta ? agora - texto : agora + texto;
}

void TMarcaRegistroAtrasado::atualizar() {
  QStringList detalhes;
  for (const QPointer<files::TEscritorLinhas>& e : std::as_const(escritores_)) {
    if (!e || !e->atrasado()) continue;
    QString d = QDir::toNativeSeparators(e->arquivoPendente());
    if (const QString p = e->problema(); !p.isEmpty()) d += QStringLiteral(" (") + p + QLatin1Char(')');
    detalhes << d;
  }
  // In compact mode the label is hidden, so its text heads the tooltip instead.
  if (compacta_ && !detalhes.isEmpty()) detalhes.prepend(LRegistroAtrasado->text());
  setToolTip(detalhes.join(QLatin1Char('\n')));
  setVisible(!detalhes.isEmpty());
}

}  // namespace sono::board
