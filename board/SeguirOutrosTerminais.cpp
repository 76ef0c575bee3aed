#include "board/SeguirOutrosTerminais.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "board/QuadroBotoes.h"
#include "board/U_Sonopaine.h"
#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "platform/firebird/FbError.h"

namespace sono::board {

using fb::DatasetState;

namespace {

// Another try, put off until the database is free.
const QString kTentar = QStringLiteral("tentar");

bool editando(const fb::FbDataset* ds) {
  return ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert;
}

// The profiles as the list shows them: code, name and size of every row.
QString assinaturaPerfis(fb::FbDataset* p) {
  QString a;
  if (!p->active()) return a;
  for (int r = 0; r < p->recordCount(); ++r) {
    for (int c = 0; c < p->fieldCount(); ++c) {
      const fb::FbValue v = p->rowValue(r, c);
      a += v.isNull() ? QStringLiteral("\x01") : QString::fromLatin1(v.toBytes());
      a += QLatin1Char('\x02');
    }
    a += QLatin1Char('\n');
  }
  return a;
}

}  // namespace

TSeguirOutrosTerminais::TSeguirOutrosTerminais(TDM& dm, TFrmSonopaine& janela)
    : QObject(&janela), dm_(dm), janela_(janela) {
  connect(&dm, &TDM::quadroAlterado, this, [this] {
    quadro_ = true;
    tentar();
  });
  connect(&dm, &TDM::configuracaoAlterada, this, [this] {
    configuracao_ = true;
    tentar();
  });
  for (fb::FbDataset* ds : {dm.Q_PerfilBotoes, dm.Q_Sonopaine, static_cast<fb::FbDataset*>(dm.TB_Configuracao)})
    connect(ds, &fb::FbDataset::stateChanged, this, &TSeguirOutrosTerminais::tentarDepois);
  for (fb::FbDatabase* db : {dm.DB_Audio, dm.DB_KyrelPlay})
    connect(db, &fb::FbDatabase::connectionChanged, this, [this](bool ligada) {
      if (!ligada) perdida_ = true;
    });
  // A modal window or box, or a menu, closing: the moment may have come.
  qApp->installEventFilter(this);
}

TSeguirOutrosTerminais::~TSeguirOutrosTerminais() { qApp->removeEventFilter(this); }

bool TSeguirOutrosTerminais::eventFilter(QObject* watched, QEvent* e) {
  if (pendente() && e->type() == QEvent::Hide && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    tentarDepois();
  return QObject::eventFilter(watched, e);
}

void TSeguirOutrosTerminais::tentarDepois() {
  if (!pendente() || agendado_) return;
  agendado_ = true;
  // From the event loop: the window that hid is still closing, the dataset
  // that reported its state is still inside its post.
  QMetaObject::invokeMethod(
      this,
      [this] {
        agendado_ = false;
        tentar();
      },
      Qt::QueuedConnection);
}

bool TSeguirOutrosTerminais::impedido() const {
  // The configuration row stays in edit between saves (that is its
  // resting state); only one with something typed and not saved counts.
  const fb::FbTable* cfg = dm_.TB_Configuracao;
  return QApplication::activeModalWidget() || QApplication::activePopupWidget() || editando(dm_.Q_PerfilBotoes) ||
         editando(dm_.Q_Sonopaine) || (cfg->modified() && cfg->state() == DatasetState::Edit) || janela_.Fechando;
}

void TSeguirOutrosTerminais::tentar() {
  if (!pendente()) return;
  // While the database answers another request: once it has.
  TEsperaBanco& espera = dm_.espera();
  if (espera.ocupado()) {
    espera.quandoLivre(this, kTentar, [this] { tentar(); });
    return;
  }
  if (impedido()) return;
  // A connection found gone is made again here only while the listener
  // hears the server (it is back); otherwise the operator's next request
  // makes it.
  for (fb::FbDatabase* db : {dm_.DB_Audio, dm_.Q_Sonopaine->database()}) {
    if (!db || db->connected()) continue;
    if (!dm_.OuvindoOutrosTerminais()) return;
    try {
      db->open();
    } catch (const fb::FbError& e) {
      qWarning("Connecting again: %s", qUtf8Printable(e.message()));
      return;
    }
  }
  executar();
}

bool TSeguirOutrosTerminais::executar() {
  perdida_ = false;
  if (std::exchange(configuracao_, false)) dm_.RelerConfiguracao();
  if (!std::exchange(quadro_, false)) return !perdida_;
  try {
    TEsperaBanco& espera = dm_.espera();
    if (!espera.executarOuAdiar(this, kTentar, [this] { atualizarPerfis(); }, [this] { tentar(); })) {
      quadro_ = true;
      return true;
    }
  } catch (const fb::FbError& e) {
    // The next change, or the listener's reconnection, tries again.
    qWarning("Reading the profiles again: %s", qUtf8Printable(e.message()));
    return !perdida_;
  }
  janela_.quadro()->Reler();
  if (perdida_) return false;
  emit quadroAtualizado();
  return true;
}

void TSeguirOutrosTerminais::atualizarPerfis() {
  fb::FbDataset* p = dm_.Q_PerfilBotoes;
  if (!p->active()) return;
  const QString antes = assinaturaPerfis(p);
  const fb::FbValue atual = p->isEmpty() ? fb::FbValue() : p->rowValue(p->recNo() - 1, 0);
  p->reopen();
  p->fetchAll();
  // The same profile stays current; one deleted elsewhere gives way to the
  // first.
  if (atual.isNull() || !p->locate(data::campos::PBO_CODIGO, atual)) p->first();
  if (assinaturaPerfis(p) != antes && !p->isEmpty()) janela_.CBPerfil->setKeyValue(p->field(0).asString());
}

}  // namespace sono::board
